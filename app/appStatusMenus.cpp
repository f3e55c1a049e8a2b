// The Status menu, the status button's menu and the status pop-up: the same choices in the same
// order, then a separator, "Custom..." and "Edit Status Options...", numbered alike from 0.

#include "app/StatusMenuItem.h"
#include "app/app.h"
#include "app/bundleResources.h"
#include "controls/ConItem.h"
#include "controls/HCMenu.h"
#include "controls/MenuBackend.h"
#include "controls/ProcessWindows.h"
#include "controls/SystemAlerts.h"
#include "controls/hidingHandler.h"
#include "controls/modalRun.h"
#include "core/list.h"
#include "node/TQdestinationList.h"
#include "node/TQnode.h"
#include "roster/HVstatusList.h"
#include "roster/PXTmessenger.h"
#include "roster/rosterData.h"
#include "roster/rosterStatusChange.h"
#include "ui/main/statusButton.h"
#include "ui/main/windowSetStatus.h"

#include <QCursor>
#include <QMenu>

namespace pax {

namespace {

const QString kCustom = QStringLiteral("Custom...");
const QString kEditChoices = QStringLiteral("Edit Status Options...");
// The Status menu's own items after the choices: the separator, Custom and Edit.
constexpr qsizetype kFixedItems = 3;
// Qt has no key of two digits: the choices after the ninth go without one.
constexpr qsizetype kNumberedChoices = 9;

} // namespace

// The main window's way back into the program. Each call reads the owner's current state, so a
// hook, messenger or hiding handler set after the window was bound still takes effect. Where a
// hook is absent, the platform's or base class's own behaviour is used.
class app::mainWindowContext : public windowMainContext {
public:
    explicit mainWindowContext(app& owner) : m_owner(owner) {}
    QString myname() const override { return m_owner.node()->myname(); }
    const Clock& clock() const override { return m_owner.clock(); }
    PXTmessenger* rosterMessenger() const override { return m_owner.messenger(); }
    void statusSetMenusChecked() override { m_owner.statusSetMenusChecked(); }
    bool inBackground() const override { return m_owner.inBackground(); }
    void bringAppToFront(QWidget* window) override {
        if (m_owner.bringAppToFront) {
            m_owner.bringAppToFront(window);
        } else {
            ProcessDeclares::ProcessBringAppToFront(window);
        }
    }
    void runSetStatus(windowSetStatus& dialog) override {
        runModal(dialog, m_owner.runSetStatusDialog);
    }
    QImage lockPicture() const override {
        const auto lock = m_owner.resources().Iconlock();
        return lock ? *lock : QImage();
    }

    bool quitting() const override { return m_owner.m_quitting; }
    void hideApplication() override { m_owner.hideApplication(); }
    bool canScanNetwork() const override {
        // One scan at a time: while the messenger still holds a scanner, another cannot be
        // started.
        return m_owner.messenger() && !m_owner.messenger()->scanner();
    }
    void scanNetwork() override { m_owner.scanNetwork(); }
    void showWindow(QWidget& window) override {
        if (m_owner.m_myHidingHandler) {
            m_owner.m_myHidingHandler->showWindow(&window);
        } else {
            windowMainContext::showWindow(window);
        }
    }
    void showAlert(const QString& error, const QString& explanation) override {
        if (m_owner.m_environment.showAlert) {
            m_owner.m_environment.showAlert(SystemAlerts::kCaution, error, explanation);
        } else {
            SystemAlerts::SystemAlert(SystemAlerts::kCaution, error, explanation);
        }
    }

private:
    app& m_owner;
};

void app::bindMainWindow() {
    m_mainContext = std::make_unique<mainWindowContext>(*this);
    m_theMainWin->statusChosen = [this](qint32 position) { statusMenusHandle(position); };
    // m_inBackground is read at the press, not at binding, so the editor is brought forward only
    // if the program was in the background at that moment.
    m_theMainWin->statusAreaPressed = [this] { showStatusPopup(m_theMainWin, m_inBackground); };
    // The window gets a bare pointer; m_mainContext keeps the ownership, so it must stay in place
    // while the window uses it.
    m_theMainWin->setContext(m_mainContext.get());
    showUpdateStatus = [this](const QString& name) {
        if (m_theMainWin) {
            m_theMainWin->showUpdateStatus(name);
        }
    };
}

MenuBackend& app::menuService() const {
    return m_environment.menus ? *m_environment.menus : qtMenuBackend();
}

// Asked anew each time: the list may have changed since.
QStringList app::statusChoices() const {
    // A missing list or order gives no choices, which leaves Custom and Edit as the only usable
    // entries.
    const auto order = m_statusList ? m_statusList->getOrder() : nullptr;
    return order ? order->toTextList() : QStringList();
}

// Rebuilds the Status menu and the button's rows from one reading of the choices, so their
// positions agree. Run it after the list changes and before statusSetMenusChecked, which compares
// against the button's rows.
void app::statusMenusSetup() {
    const QStringList choices = statusChoices();
    if (QMenu* status = m_menu ? m_menu->menu(QStringLiteral("StatusMenu")) : nullptr) {
        // Choices sit in front of the fixed items, so removing from the front spares those. With 5
        // choices there are 8 actions, and five passes leave 3.
        while (status->actions().size() > kFixedItems) {
            QAction* old = status->actions().constFirst();
            status->removeAction(old);
            old->deleteLater(); // it may be the item whose choice is being handled
        }
        for (qsizetype i = 0; i < choices.size(); ++i) {
            auto* item = new StatusMenuItem(*this, choices[i], status);
            if (i < kNumberedChoices) {
                // Position 0 gets Ctrl+1 and position 8 gets Ctrl+9.
                item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
            }
            // Inserting before the action now at i keeps the order: each earlier choice has pushed
            // the separator one place down, so it is at i again.
            status->insertAction(status->actions().at(i), item);
        }
    }
    if (!m_theMainWin) {
        return;
    }
    statusButton& button = *m_theMainWin->status_bvl();
    button.DeleteAllRows();
    for (const QString& choice : choices) {
        button.AddRow(choice);
    }
    // The separator takes a row of its own. With 4 choices they are rows 0 to 3, the separator is
    // 4, Custom 5 and Edit 6; the position tests elsewhere count on this.
    button.AddSeparator();
    button.AddRow(kCustom);
    button.AddRow(kEditChoices);
}

// Brings the button's caption and value and the menus' check marks in line with the status held in
// the directory for this node. Nothing changes while the node has no entry there or the main
// window is gone.
void app::statusSetMenusChecked() {
    const auto own = m_node && m_node->destinationList()
                         ? m_node->destinationList()->destination(m_node->myname())
                         : nullptr;
    if (!own || !m_theMainWin) {
        return;
    }
    const QString status = own->getData(rosterKeys::status);
    statusButton& button = *m_theMainWin->status_bvl();
    button.setCaption(status);
    QMenu* menu = m_menu ? m_menu->menu(QStringLiteral("StatusMenu")) : nullptr;
    const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
    const qsizetype n = statusChoices().size();
    bool found = false;
    for (qsizetype i = 0; i < n; ++i) {
        // Case is ignored, so "away" marks the choice "Away". If several choices match, each is
        // checked and the button keeps the last.
        const bool match = button.List(i).compare(status, Qt::CaseInsensitive) == 0;
        if (match) {
            button.setMenuValue(qint32(i));
            found = true;
        }
        // Guards the fixed items when the menu is shorter than the list: 6 actions less 3 allow
        // only positions 0 to 2. Without a menu the limit is negative and nothing is touched.
        if (i < items.size() - kFixedItems) {
            items[i]->setChecked(match);
        }
    }
    if (!found) {
        // A status matching no choice counts as custom, and n + 1 is Custom's row, just past the
        // separator.
        button.setMenuValue(qint32(n + 1));
    }
    if (QAction* custom = m_menu ? m_menu->item(QStringLiteral("StatusCustom")) : nullptr) {
        custom->setCheckable(true);
        custom->setChecked(!found);
    }
}

// Changes this node's entry in the directory; without a node or directory the request is dropped.
void app::setOwnStatus(const QString& status) {
    if (TQdestinationList* directory = m_node ? m_node->destinationList() : nullptr) {
        changeStatusOf(*directory, m_messenger.get(), m_node->myname(), *m_clock, m_node->myname(),
                       status, QString(), false);
    }
}

// Acts on a position in the shared numbering. With 4 choices, 0 to 3 set a status, 5 asks for a
// custom one, and any other value opens the editor.
void app::statusMenusHandle(qint32 index) {
    if (!m_node) {
        return;
    }
    const QString name = m_node->myname();
    const QStringList choices = statusChoices();
    const qsizetype n = choices.size();
    if (index >= 0 && index < n) {
        setOwnStatus(choices[index]);
        return;
    }
    if (index == n + 1) {
        if (showUpdateStatus) {
            showUpdateStatus(name);
        }
    } else {
        doEditStatusList();
    }
    // Custom and Edit have not set a status themselves, yet the click may have moved the button's
    // value or toggled Custom's check mark, so both are put back to the actual status.
    statusSetMenusChecked();
}

void app::showStatusPopup(QWidget* window, bool bringEditorToFront) {
    if (!m_node) {
        return;
    }
    const QString name = m_node->myname();
    auto menu = std::make_shared<HCMenu>(menuService());
    // The same copy builds the menu and interprets the answer, so a list changed while the pop-up
    // is open cannot shift the positions.
    const QStringList choices = statusChoices();
    for (const QString& choice : choices) {
        menu->Items.append(std::make_shared<ConItem>(choice));
    }
    for (const QString& fixed : {QStringLiteral("-"), kCustom, kEditChoices}) {
        menu->Items.append(std::make_shared<ConItem>(fixed));
    }
    menu->MousePlacement = 2; // above the pointer
    const QPoint at = QCursor::pos();
    HCMenu* chosen = menu->Open(at.x(), at.y(), window);
    // No selection: the status stays as it was.
    if (!chosen) {
        return;
    }
    const qint32 k = chosen->SelectedItem;
    const qsizetype n = choices.size();
    if (k >= 0 && k < n) {
        setOwnStatus(chosen->Items[k]->Text);
    } else if (k == n + 1) {
        if (showUpdateStatus) {
            showUpdateStatus(name);
        }
    } else {
        // Must come first: it creates the editor window that is brought to the front below.
        doEditStatusList();
        if (bringEditorToFront) {
            if (bringAppToFront) {
                bringAppToFront(m_editStatusListWin);
            } else {
                ProcessDeclares::ProcessBringAppToFront(m_editStatusListWin);
            }
        }
    }
}

// Keeps to one editor: an existing window is shown and activated again, and a new one is made only
// when there is none. Without a maker the request does nothing.
void app::doEditStatusList() {
    if (m_editStatusListWin) {
        m_editStatusListWin->show();
        m_editStatusListWin->raise();
        m_editStatusListWin->activateWindow();
    } else if (makeStatusListEditor) {
        m_editStatusListWin = makeStatusListEditor();
    }
}

bool app::_StatusCustom_Action() {
    // Custom's position in the shared numbering, so the menu item takes the same path as the
    // button's row, including the refresh of the check marks.
    statusMenusHandle(qint32(statusChoices().size() + 1));
    return false;
}

bool app::_EditStatusList_Action() {
    doEditStatusList();
    return false;
}

} // namespace pax
