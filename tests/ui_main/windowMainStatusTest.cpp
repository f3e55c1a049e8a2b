/*
 * Checks that a status change made through the main window reaches the directory, the menu checks
 * and the status area, and that the two status controls report their use through callbacks.
 * RecordingContext reads the own status from the directory whenever statusSetMenusChecked is
 * called, so the tests can see whether the store came before the refresh. There is no messenger,
 * so sendStatus has to do its storing without one.
 */
#include "roster/rosterData.h"
#include "tests/ui_main/MainWindowsFixture.h"
#include "ui/main/statusArea.h"
#include "ui/main/statusButton.h"
#include "ui/main/windowMain.h"
#include "ui/main/windowMainContext.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace pax::testing {
namespace {

// The program's side as the window sees it: the local user Oli, the fixture's clock, no
// messenger, and each call of statusSetMenusChecked written down with the own status then.
class RecordingContext : public windowMainContext {
public:
    RecordingContext(const Clock& clock, TQdestinationList& directory)
        : m_clock(clock), m_directory(directory) {}
    QString myname() const override { return QStringLiteral("Oli"); }
    const Clock& clock() const override { return m_clock; }
    PXTmessenger* rosterMessenger() const override { return nullptr; }
    void statusSetMenusChecked() override {
        const auto own = m_directory.destination(myname());
        // "none" covers a call made before Oli has an entry.
        checkedAt << (own ? own->getData(rosterKeys::status) : QStringLiteral("none"));
    }
    QStringList checkedAt;

private:
    const Clock& m_clock;
    TQdestinationList& m_directory;
};

class WindowMainStatus : public MainWindowsFixture {
protected:
    WindowMainStatus() { window->setContext(&context); }
    QString own(const QString& key) const { return entry("Oli")->getData(key); }

    RecordingContext context{clock, *directory};
    std::unique_ptr<windowMain> window =
        std::make_unique<windowMain>(states, directory.get(), screens);
};

TEST_F(WindowMainStatus, SendStatusDatesTheStatusSetsTheNoteOnlyWhenAskedAndRefreshes) {
    see("Oli", "127.0.0.1");
    ASSERT_TRUE(entry("Oli"));
    directory->changeData("Oli", rosterKeys::notes, "at lunch", "7");
    clock.advanceSeconds(1000);
    const QString now = rosterDateText(clock.utcSeconds());

    // Calls from the setup are dropped, so the last one below belongs to sendStatus.
    context.checkedAt.clear();
    window->sendStatus("Oli", "Out", "ignored", false);
    EXPECT_EQ(own(rosterKeys::status), "Out");
    EXPECT_EQ(own(rosterKeys::notes), "at lunch");
    EXPECT_EQ(own(rosterKeys::date), now);
    ASSERT_FALSE(context.checkedAt.isEmpty());
    EXPECT_EQ(context.checkedAt.last(), "Out") << "the checks follow the stored status";
    EXPECT_EQ(window->status_pop()->text(), "Oli: Out");

    window->sendStatus("Oli", "In", "back", true);
    EXPECT_EQ(own(rosterKeys::notes), "back");
    EXPECT_EQ(own(rosterKeys::status), "In");
    // The clock has not moved, so the first change has the date T and the second gets T + 1. With
    // equal dates the two could not be put in order.
    EXPECT_EQ(own(rosterKeys::date), rosterDateText(clock.utcSeconds() + 1))
        << "a second change within the same second is still the later one";
}

TEST_F(WindowMainStatus, TheButtonAndTheAreaReportTheirUse) {
    QList<qint32> chosen;
    int pressed = 0;
    window->statusChosen = [&](qint32 position) { chosen << position; };
    window->statusAreaPressed = [&] { ++pressed; };

    statusButton& button = *window->status_bvl();
    EXPECT_EQ(button.objectName(), "status_bvl");
    // The separator takes a position of its own: "R&D" is 0, the separator 1 with empty text,
    // "Custom..." 2. That is why triggering the third action reports 2.
    button.AddRow("R&D");
    button.AddSeparator();
    button.AddRow("Custom...");
    button.setCaption("R&D <b>");
    // A doubled ampersand is Qt's way of writing one visible ampersand; List(0) still returns the
    // text without the doubling.
    EXPECT_EQ(button.text(), "R&&D <b>") << "no mnemonic, shown as written";
    EXPECT_EQ(button.List(0), "R&D");
    EXPECT_EQ(button.List(1), "");
    button.rows()->actions()[2]->trigger();
    EXPECT_EQ(chosen, QList<qint32>({2}));
    EXPECT_EQ(button.MenuValue(), 2);
    EXPECT_TRUE(button.rows()->actions()[2]->isChecked());
    button.DeleteAllRows();
    EXPECT_EQ(button.rowCount(), 0);

    statusArea& area = *window->status_pop();
    EXPECT_EQ(area.objectName(), "status_pop");
    EXPECT_EQ(area.textFormat(), Qt::PlainText);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), area.mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &press);
    EXPECT_EQ(pressed, 1);
    // Mouse events start out accepted, so false means that the area let go of this one, and Qt
    // then offers the press to the parent widget.
    EXPECT_FALSE(press.isAccepted()) << "the press is left unhandled";
}

} // namespace
} // namespace pax::testing
