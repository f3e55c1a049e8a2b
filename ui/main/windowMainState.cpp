/*
 * Copies the main window's geometry and list layout into a record, turns the record into typed
 * lines and back, and applies it to a window again. The list's fields come first in the text and
 * the base class's geometry last, so reading must skip the same number of lines that writing put
 * in front. While a state is being applied, a flag blocks recording, so a half-restored window
 * cannot overwrite the values still to be applied.
 */
#include "ui/main/windowMainState.h"

#include "core/SerializableStuff.h"
#include "core/reportFailures.h"
#include "core/typedLineReader.h"
#include "settings/myFactory.h"
#include "ui/main/rosterListLayout.h"

#include <QScopeGuard>

namespace pax {

namespace {

const QString kTypeTag = QStringLiteral("hvWinState");
const QStringList kReserved{QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3")};

// The offset of the text just past the first n CR LF-ended lines (the whole text when shorter).
qsizetype pastLines(const QString& text, int n) {
    // With "a", CR LF, "b", CR LF and n = 1, the line end is found at 1 and the result is 3, where
    // "b" starts.
    qsizetype at = 0;
    for (int line = 0; line < n; ++line) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), at);
        if (end < 0) {
            return text.size();
        }
        at = end + 2;
    }
    return at;
}

} // namespace

windowMainState::windowMainState(const mainStateWindow& window) {
    setStateFromWindow(window);
}

void windowMainState::registerCreator(myFactory& factory) {
    factory.setCreator(kTypeTag, [] { return std::make_shared<windowMainState>(); });
}

QString windowMainState::serialize() const {
    return reportFailures(QStringLiteral("PXTWinState:serialize"), QString(), [this] {
        using SerializableStuff::serializeToString;
        QString text = serializeToString(columnWidths) + serializeToString(sortColumn) +
                       serializeToString(sortDirection);
        for (const QString& reserved : kReserved) {
            text += serializeToString(reserved);
        }
        return text + windowState::serialize();
    });
}

bool windowMainState::unserialize(const QString& text) {
    reportFailures(QStringLiteral("PXTWinState:unserialize"), [&] {
        typedLineReader lines(text);
        lines.read(columnWidths);
        lines.read(sortColumn);
        lines.read(sortDirection);
        // Three list fields and three reserved lines make six to skip, which leaves the base class
        // its five. A text with fewer lines hands it an empty string.
        windowState::unserialize(text.mid(pastLines(text, 3 + int(kReserved.size()))));
    });
    return true;
}

void windowMainState::setWindowState(stateWindow& window, const screenSet& screens, bool,
                                     bool ignoreVisible) {
    initializingState = true;
    // Clears the flag on the early return below too; left set, it would stop later recording for
    // good.
    const auto done = qScopeGuard([this] { initializingState = false; });
    windowState::setWindowState(window, screens, false, ignoreVisible);
    auto* main = dynamic_cast<mainStateWindow*>(&window);
    if (main == nullptr) {
        return;
    }
    rosterListLayout& users = main->usersLayout();
    users.setColumnWidths(columnWidths);
    users.setHeadingIndex(sortColumn);
    // The direction belongs to a column, so the sort column is passed along with it.
    users.setSortDirection(sortColumn, sortDirection);
}

void windowMainState::setStateFromWindow(const stateWindow& window) {
    if (initializingState) {
        return;
    }
    windowState::setStateFromWindow(window);
    if (const auto* main = dynamic_cast<const mainStateWindow*>(&window)) {
        setLayoutFromWindow(*main);
    }
}

void windowMainState::setLayoutFromWindow(const mainStateWindow& window) {
    if (initializingState) {
        return;
    }
    const rosterListLayout& users = window.usersLayout();
    columnWidths = users.columnWidths();
    sortColumn = users.headingIndex();
    sortDirection = users.sortDirection(sortColumn >= 0 ? sortColumn : 0);
}

} // namespace pax
