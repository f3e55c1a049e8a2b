/*
 * Runs the status editor window in tests against a real status list kept in a temporary folder,
 * with its surroundings scripted and recorded. A test fills the list with store(), opens a window
 * with open(), works its buttons, then compares shown(), the rows on screen, with stored(), the
 * file read afresh. One object serves as context, colour picker, beeper and both kinds of client,
 * so notifications, menu rebuilds, alerts and dialogs land in a single ordered log. The window is
 * held by a QPointer because it can delete itself, and whatever is left of it is deleted at
 * tear-down.
 */
#pragma once

#include "controls/beeper.h"
#include "core/aHash.h"
#include "roster/HVstatus.h"
#include "roster/HVstatusList.h"
#include "roster/HVstatusListClient.h"
#include "settings/myFactory.h"
#include "storage/preferences.h"
#include "storage/prefsClient.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/orderedListTable.h"
#include "ui/prefs/statusEditorContext.h"
#include "ui/prefs/statusListHandler.h"
#include "ui/prefs/windowEditPreferencesStatus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace pax::testing {

inline QString colorText(Color c) {
    return QStringLiteral("%1.%2.%3").arg(c.red).arg(c.green).arg(c.blue);
}

// The editor's services written down: the Edit Status dialog is answered by a script, the
// colour picker by picked (none: cancelled), beeps counted; the clients of "choicesList" and the
// menus rebuild are recorded in calls, in order.
class FakeStatusEditor : public statusEditorContext,
                         public colorChooser,
                         public beeper,
                         public prefsClient,
                         public HVstatusListClient {
public:
    // The states are ready before the list is made, because the list is handed this object as its
    // client while the constructor is still running. Registering for choicesKey comes last, so it
    // needs a list that already exists.
    explicit FakeStatusEditor(const QString& folder) {
        HVstatus::registerCreator(*myFactory::registerFactory());
        states = std::make_shared<preferences>(folder, nullptr, QStringLiteral("states"),
                                               QStringLiteral("prefs"), QString());
        list = std::make_unique<HVstatusList>(folder, this);
        list->registerPrefClient(this, HVstatusList::choicesKey);
    }
    // The body runs before the members are destroyed, so the list is still there to drop its
    // pointer to this client.
    ~FakeStatusEditor() override { list->unregisterPrefClientAll(this); }

    std::shared_ptr<preferences> winStates() override { return states; }
    HVstatusList& statusList() override { return *list; }
    void statusMenusSetup() override { calls << QStringLiteral("menus"); }
    void cautionAlert(const QString& message) override { calls << "alert " + message; }
    // No event loop is run: the dialog is shown, the script works its controls at once and the
    // call returns. The cast is unchecked, so an answer may be set only when the dialog opened is
    // a windowEditPreferencesStatus. Without an answer the dialog is merely shown and logged.
    void runModal(QDialog& dialog) override {
        dialog.show();
        calls << QStringLiteral("dialog");
        if (answer) {
            answer(static_cast<windowEditPreferencesStatus&>(dialog));
        }
    }
    colorChooser& colors() override { return *this; }
    beeper& keyBeeper() override { return *this; }
    bool chooseColor(QWidget*, const QString& prompt, Color& color) override {
        // Logged before the choice is made, so the entry holds the colour the picker started from,
        // for example "picker <prompt> from 0.255.0" for green. A cancelled pick leaves the
        // caller's colour as it was.
        calls << "picker " + prompt + " from " + colorText(color);
        if (!picked) {
            return false;
        }
        color = *picked;
        return true;
    }
    void beep() override { ++beeps; }
    void prefChanged(const QString& key, const Variant&, const Variant&) override {
        calls << "notified " + key;
    }

    std::shared_ptr<preferences> states;
    std::unique_ptr<HVstatusList> list;
    std::function<void(windowEditPreferencesStatus&)> answer;
    std::optional<Color> picked;
    QStringList calls;
    int beeps = 0;
};

// A status handler that counts its init.
class CountingHandler : public statusListHandler {
public:
    // The count is held by reference because the window takes ownership of the handler; the number
    // then outlives both of them in the fixture.
    CountingHandler(statusEditorContext& context, int& inits)
        : statusListHandler(context), m_inits(inits) {}
    void init(WindowPreferencesOrdered& window) override {
        ++m_inits;
        statusListHandler::init(window);
    }

private:
    int& m_inits;
};

// A status list in a temporary folder and the editor window over it.
class StatusEditorFixture : public ::testing::Test {
protected:
    // The stored choices: name -> colour, in order.
    void store(const QList<std::pair<QString, Color>>& choices) {
        // Clearing first keeps choices of an earlier store() out of this one. The order is a
        // separate entry under "_", the names joined by tabs: In and Out give "In\tOut". Without
        // the save, stored() would still read the previous file.
        fake.list->clear();
        QStringList order;
        for (const auto& [name, color] : choices) {
            fake.list->set_(name, Variant(std::make_shared<HVstatus>(color)));
            order << name;
        }
        fake.list->set_(QStringLiteral("_"), Variant(order.join(u'\t')));
        fake.list->save();
    }
    WindowPreferencesOrdered& open(bool preventDeleteAll = false, bool sortable = true) {
        // A former window is not deleted here, only forgotten by the pointer, so a test that opens
        // twice must first get rid of the first one. The init count also runs on from one window
        // to the next.
        window = new WindowPreferencesOrdered(std::make_unique<CountingHandler>(fake, inits),
                                              preventDeleteAll, sortable, fake.states);
        window->setBeeper(fake);
        return *window;
    }
    orderedListTable& rows() const { return *window->QRlist(); }
    // Each row as "name colour".
    QStringList shown() const {
        QStringList out;
        for (qsizetype row = 0; row < rows().rowCount(); ++row) {
            out << rows().cellText(row, 0) + u' ' + colorText(rows().cellTag(row, 0).toColor());
        }
        return out;
    }
    // The stored choices read back from the file, as "name colour", in order.
    QStringList stored() const {
        // A fresh object reads the file, so changes held only in memory do not show. A file
        // without an order gives an empty list, and a name in the order without a status object
        // reads "none".
        const preferencesOrdered reread = storedFile();
        QStringList out;
        const auto order = reread.getOrder();
        for (const QString& name : order ? order->toTextList() : QStringList()) {
            const auto choice = reread.get(name).objectAs<HVstatus>();
            out << name + u' ' + (choice ? colorText(choice->theColor) : QStringLiteral("none"));
        }
        return out;
    }
    // The file as written, without the defaults the status list adds when opened.
    preferencesOrdered storedFile() const {
        return preferencesOrdered(folder.path(), HVstatusList::listFileName);
    }
    void runDeferredDeletes() const {
        // Objects given to deleteLater() go only when their deferred delete event is delivered.
        // The tests run no main loop, so it is delivered here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The pointer is null if the window has already gone, and deleting null does nothing.
    // Otherwise the window goes while the services it refers to are still alive.
    void TearDown() override { delete window.data(); }

    // Must stay above fake, whose initializer uses its path. Destruction runs the other way, so
    // the list goes before the folder is removed.
    QTemporaryDir folder;
    FakeStatusEditor fake{folder.path()};
    QPointer<WindowPreferencesOrdered> window;
    int inits = 0;
    static constexpr Color green{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255}, black{};
};

} // namespace pax::testing
