/*
 * Copies a window's geometry and visibility into five fields, turns them into text and back, and
 * puts them on a window again. Writing and reading use the same order of fields, so serialize and
 * unserialize must change together. Applying a state first corrects the stored values and only
 * then moves, resizes and shows the window, so the corrections stay in the state afterwards.
 */
#include "settings/windowState.h"

#include "core/SerializableStuff.h"
#include "core/reportFailures.h"
#include "core/typedLineReader.h"
#include "settings/screenUtilities.h"
#include "settings/stateWindow.h"

#include <algorithm>

namespace pax {

windowState::windowState(const stateWindow& window) {
    setStateFromWindow(window);
}

QString windowState::serialize() const {
    return reportFailures(QStringLiteral("windowState:serialize"), QString(), [this] {
        using SerializableStuff::serializeToString;
        return serializeToString(top) + serializeToString(left) + serializeToString(height) +
               serializeToString(width) + serializeToString(visible);
    });
}

bool windowState::unserialize(const QString& text) {
    reportFailures(QStringLiteral("windowState:unserialize"), [&] {
        typedLineReader lines(text);
        lines.read(top);
        lines.read(left);
        lines.read(height);
        lines.read(width);
        lines.read(visible);
    });
    return true;
}

void windowState::setStateFromWindow(const stateWindow& window) {
    const QRect geometry = window.windowGeometry();
    top = geometry.top();
    left = geometry.left();
    height = geometry.height();
    width = geometry.width();
    visible = window.windowVisible();
}

void windowState::setWindowState(stateWindow& window, const screenSet& screens, bool ignoreSize,
                                 bool ignoreVisible) {
    // The size is raised first because the screen test in the next step takes height and width.
    raiseToMinimum(window);
    moveOntoSomeScreen(screens);
    window.moveWindow(top, left);
    if (!ignoreSize) {
        window.resizeWindow(height, width);
    }
    if (!ignoreVisible && window.windowVisible() != visible) {
        window.showWindow(visible);
    }
}

void windowState::raiseToMinimum(const stateWindow& window) {
    const QSize least = window.windowMinimumSize();
    height = std::max(height, qint32(least.height()));
    width = std::max(width, qint32(least.width()));
}

void windowState::moveOntoSomeScreen(const screenSet& screens) {
    if (screenUtilities::RectInSomeScreen(top, left, height, width, screens)) {
        return;
    }
    // With a main area starting at top 25 and left 0, the window goes to top 52 and left 5. Height
    // and width stay as they are, even when they exceed that screen.
    const QRect main = screenUtilities::mainAvailableBounds(screens);
    top = main.top() + kFallbackTopOffset;
    left = main.left() + kFallbackLeftOffset;
}

} // namespace pax
