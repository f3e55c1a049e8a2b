/*
 * Offers Cut, Copy and Paste on a text field and runs the picked one. displayMenu() makes the
 * menu, lets setMenu() fill it from the field's state, opens it and passes the chosen index to
 * handleResult(). The order of entries in setMenu() fixes that index, so the two must change
 * together.
 */
#include "controls/undoerMenuHandler.h"

#include "controls/ConItem.h"
#include "controls/HCMenu.h"
#include "controls/editFieldUndoable.h"

namespace pax {

undoerMenuHandler::undoerMenuHandler(editFieldUndoable& field) : m_field(&field) {}

undoerMenuHandler::~undoerMenuHandler() = default;

void undoerMenuHandler::displayMenu(qint32 x, qint32 y, QWidget* window) {
    m_menu = std::make_shared<HCMenu>(m_field->menuBackend());
    setMenu();
    const HCMenu* chosen = m_menu->Open(x, y, window);
    if (chosen != nullptr && chosen->SelectedItem != -1) {
        const qint32 index = chosen->SelectedItem;
        const QString text =
            index >= 0 && index < chosen->Items.size() ? chosen->Items.at(index)->Text : QString();
        handleResult(text, index);
    }
}

// Needs the menu displayMenu() has just made; m_menu is null before that.
void undoerMenuHandler::setMenu() {
    const bool editable = !m_field->isReadOnly();
    const bool selected = !m_field->selText().isEmpty();
    // A read-only field with a selection, for example, offers Copy alone.
    const std::pair<QString, bool> entries[] = {{QStringLiteral("Cut"), editable && selected},
                                                {QStringLiteral("Copy"), selected},
                                                {QStringLiteral("Paste"), editable}};
    for (const auto& [text, enabled] : entries) {
        auto item = std::make_shared<ConItem>(text);
        item->Enabled = enabled;
        m_menu->Items.append(item);
    }
}

void undoerMenuHandler::handleResult(const QString&, qint32 index) {
    switch (index) {
    case 0:
        m_field->doCut();
        break;
    case 1:
        m_field->doCopy();
        break;
    case 2:
        m_field->doPaste();
        break;
    default:
        break;
    }
}

} // namespace pax
