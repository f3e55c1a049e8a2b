/*
 * Tests the modal dialog for internal errors: its fixed layout, the error line it shows and what
 * each way of answering it does. init blocks until the dialog is answered, so answerWhileShown
 * queues the answer beforehand and it runs inside that call. The window gets its quitting as a
 * callback, which here records the exit code in quitCodes; an empty list afterwards means the
 * program would go on. Controls are found by their object names.
 */
#include "app/windowTQinternalError.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pax {
namespace {

// A window whose quitting is written down instead of ending the test program.
class InternalErrorWindow : public ::testing::Test {
protected:
    // The callback writes into this fixture's quitCodes, so the window must not outlive the
    // fixture. With no logo passed, the pointer is null and the canvas stays empty.
    std::unique_ptr<windowTQinternalError> makeWindow(std::shared_ptr<const QImage> logo = {}) {
        return std::make_unique<windowTQinternalError>(
            [this](int code) { quitCodes.push_back(code); }, std::move(logo));
    }

    // Runs init(kind); once the dialog is on screen, notes its error line and gives `answer`.
    // A dialog the answer left open is closed here, so a fault cannot hang the test.
    QString answerWhileShown(windowTQinternalError& window, const QString& kind,
                             const std::function<void(windowTQinternalError&)>& answer) {
        QString shown;
        // Queued before init, which does not return while the dialog is open; the timer fires once
        // its event loop runs. Capturing locals by reference works because init is still on the
        // stack then.
        QTimer::singleShot(0, &window, [&] {
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.isModal());
            shown = label(window, "error_txt")->text();
            answer(window);
            if (window.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                window.done(QDialog::Rejected);
            }
        });
        window.init(kind);
        EXPECT_FALSE(window.isVisible());
        return shown;
    }

    static QLabel* label(windowTQinternalError& window, const char* name) {
        return window.findChild<QLabel*>(QLatin1String(name));
    }
    static QPushButton* button(windowTQinternalError& window, const char* name) {
        return window.findChild<QPushButton*>(QLatin1String(name));
    }

    std::vector<int> quitCodes;
};

TEST_F(InternalErrorWindow, LaysOutTheControlsAndNamesExactlyTheKindGiven) {
    auto logo = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
    logo->fill(Qt::red);
    const struct {
        QString kind;
        std::shared_ptr<const QImage> logo;
    } cases[] = {
        {QStringLiteral("NilObjectException"), logo},
        {QStringLiteral("KeyNotFoundException"), nullptr},
        // Shown as it stands, never read as markup.
        {QStringLiteral("<b>RegExException</b>"), logo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const auto window = makeWindow(c.logo);
        EXPECT_EQ(window->windowTitle(), "Internal Error");
        // Equal minimum and maximum sizes keep the user from resizing the window.
        EXPECT_EQ(window->minimumSize(), QSize(296, 123));
        EXPECT_EQ(window->maximumSize(), QSize(296, 123));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(window->isVisible());

        const std::pair<const char*, QRect> geometries[] = {
            {"Canvas1", {10, 8, 32, 32}},     {"StaticText1", {54, 13, 220, 21}},
            {"error_txt", {20, 52, 263, 20}}, {"continue_but", {198, 83, 78, 20}},
            {"quit_but", {108, 83, 78, 20}},
        };
        for (const auto& [name, geometry] : geometries) {
            const auto* control = window->findChild<QWidget*>(QLatin1String(name));
            // Stops here on a missing control, as the next line dereferences the pointer.
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->geometry(), geometry) << name;
        }
        EXPECT_EQ(label(*window, "StaticText1")->text(), "An internal error has occurred.");
        // Before init the line holds a bare prefix; init replaces it with "Internal Error: " and
        // the kind.
        EXPECT_EQ(label(*window, "error_txt")->text(), "Error: ");
        EXPECT_EQ(label(*window, "error_txt")->textFormat(), Qt::PlainText);
        EXPECT_EQ(button(*window, "continue_but")->text(), "Continue");
        EXPECT_TRUE(button(*window, "continue_but")->isDefault());
        EXPECT_EQ(button(*window, "quit_but")->text(), "Quit");
        // A window without a logo must still work, with a null pixmap in the canvas.
        EXPECT_EQ(label(*window, "Canvas1")->pixmap().isNull(), c.logo == nullptr);

        const QString shown = answerWhileShown(
            *window, c.kind, [](windowTQinternalError& w) { button(w, "continue_but")->click(); });
        EXPECT_EQ(shown, "Internal Error: " + c.kind);
    }
}

TEST_F(InternalErrorWindow, ContinueReturnsAndQuitOrEscapeEndsTheProgramWithZero) {
    const struct {
        const char* what;
        std::function<void(windowTQinternalError&)> answer;
        std::vector<int> quitCodes;
    } cases[] = {
        {"Continue", [](windowTQinternalError& w) { button(w, "continue_but")->click(); }, {}},
        {"Return",
         [](windowTQinternalError& w) {
             // Sends Return to the Continue button, the default one, expecting the same outcome as
             // a click.
             QTest::keyClick(button(w, "continue_but"), Qt::Key_Return);
         },
         {}},
        {"Quit", [](windowTQinternalError& w) { button(w, "quit_but")->click(); }, {0}},
        // Quit is the cancel button.
        {"Escape",
         [](windowTQinternalError& w) {
             QTest::keyClick(button(w, "continue_but"), Qt::Key_Escape);
         },
         {0}},
        // Closing it some other way neither continues nor quits: the question stays.
        {"close",
         [](windowTQinternalError& w) {
             // close() is refused, so the dialog is still open and Continue has to end it, which
             // leaves quitCodes empty.
             w.close();
             EXPECT_TRUE(w.isVisible());
             button(w, "continue_but")->click();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list belongs to the fixture and is shared by the rows, so the code from Quit must
        // not carry over into Escape.
        quitCodes.clear();
        const auto window = makeWindow();
        answerWhileShown(*window, QStringLiteral("NilObjectException"), c.answer);
        // Compares the whole list: Quit and Escape must give exactly one 0, not merely some call.
        EXPECT_EQ(quitCodes, c.quitCodes);
    }
}

TEST_F(InternalErrorWindow, TwoErrorsInTurnGiveTwoDialogsEachWithItsOwnKind) {
    QStringList shown;
    for (const QString& kind :
         {QStringLiteral("TypeMismatchException"), QStringLiteral("OutOfBoundsException")}) {
        // Each error gets a window of its own, and the old one is destroyed before the next is
        // made.
        const auto window = makeWindow();
        shown.append(answerWhileShown(
            *window, kind, [](windowTQinternalError& w) { button(w, "continue_but")->click(); }));
    }
    EXPECT_EQ(shown, QStringList({"Internal Error: TypeMismatchException",
                                  "Internal Error: OutOfBoundsException"}));
    EXPECT_TRUE(quitCodes.empty());
}

} // namespace
} // namespace pax
