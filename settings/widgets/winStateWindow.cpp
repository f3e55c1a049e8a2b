/*
 * Keeps a window's place and size in a preferences store under a state name. Initializing restores
 * the stored state or creates one from the window as it stands; afterwards move and resize events
 * update that state and save the store. The last known position and size filter out events that
 * bring no change, and a flag keeps the window's own restoring from being recorded. Until
 * initializeWinState() has run there is no state, and moves and resizes are not recorded.
 */
#include "settings/widgets/winStateWindow.h"

#include "core/reportFailures.h"
#include "settings/screenUtilities.h"
#include "settings/widgets/qtScreenSet.h"
#include "storage/preferences.h"

#include <QMoveEvent>
#include <QResizeEvent>

namespace pax {

winStateWindow::winStateWindow(std::shared_ptr<preferences> winStates, const QString& stateName,
                               std::shared_ptr<const screenSet> screens, QWidget* parent)
    : winStateWindow(std::move(screens), parent) {
    initializeWinState(std::move(winStates), stateName);
}

winStateWindow::winStateWindow(std::shared_ptr<const screenSet> screens, QWidget* parent)
    : QWidget(parent), m_screens(screens ? std::move(screens) : std::make_shared<qtScreenSet>()) {}

// winStates must not be null, as it is used straight away.
void winStateWindow::initializeWinState(std::shared_ptr<preferences> winStates,
                                        const QString& stateName) {
    m_initializingWinStates = true;
    m_winStates = std::move(winStates);
    m_myStateName = stateName;
    reportFailures(QStringLiteral("winStateWindow.constructor"),
                   [this] { restoreOrCreateState(); });
    // Qt may deliver move and resize events for a hidden window only when it is shown, after the
    // flag is cleared. Having the restored geometry on record lets the handlers drop them as no
    // change.
    rememberGeometry();
    m_initializingWinStates = false;
}

void winStateWindow::restoreOrCreateState() {
    if (m_winStates->defined(m_myStateName)) {
        // A value of another kind (a hand-edited file) counts as no state.
        m_myState = m_winStates->get(m_myStateName).objectAs<pax::windowState>();
        // A true sanityCheck() means the stored state is rejected; control then falls through and
        // a new state replaces it.
        if (m_myState && !sanityCheck()) {
            m_myState->setWindowState(*this, *m_screens, ignoreSize, false);
            return;
        }
    }
    makeNewWindowState();
    m_winStates->set_(m_myStateName, m_myState);
    m_winStates->save();
}

void winStateWindow::makeNewWindowState() {
    m_myState = std::make_shared<pax::windowState>(*this);
}

bool winStateWindow::sanityCheck() {
    // With the main screen's available area starting at 25, a stored top of 10 is rejected and 25
    // is accepted. Only the top edge is looked at.
    return m_myState->top < screenUtilities::mainAvailableBounds(*m_screens).top();
}

void winStateWindow::rememberGeometry() {
    m_knownPosition = geometry().topLeft();
    m_knownSize = size();
}

void winStateWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (geometry().topLeft() == m_knownPosition) {
        return;
    }
    // Updated even while initializing, so the next event is compared with the true position.
    m_knownPosition = geometry().topLeft();
    if (m_initializingWinStates) {
        return;
    }
    reportFailures(QStringLiteral("winStateWindow.Moved"), [this] { recordMove(); });
}

void winStateWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (size() == m_knownSize) {
        return;
    }
    m_knownSize = size();
    reportFailures(QStringLiteral("winStateWindow.Resized"), [this] { recordResize(); });
}

void winStateWindow::recordMove() {
    // A true answer from Moved() stops the recording of this move.
    if (Moved() || !m_myState) {
        return;
    }
    const QRect now = geometry();
    m_myState->top = now.top();
    m_myState->left = now.left();
    saveStates();
}

void winStateWindow::recordResize() {
    // Unlike Moved(), this is called during initialization as well; only the recording below waits
    // for its end.
    Resized();
    if (m_initializingWinStates || !m_myState) {
        return;
    }
    // Takes the state from the window as a whole, where a move updates only top and left.
    m_myState->setStateFromWindow(*this);
    saveStates();
}

void winStateWindow::saveStates() {
    // The store's set is never used here: nobody is told of window moves.
    m_winStates->save();
}

QRect winStateWindow::windowGeometry() const {
    return geometry();
}

QSize winStateWindow::windowMinimumSize() const {
    return minimumSize();
}

bool winStateWindow::windowVisible() const {
    return isVisible();
}

void winStateWindow::moveWindow(qint32 top, qint32 left) {
    // geometry() leaves out the window frame, and so does setGeometry(). QWidget::move() counts
    // the frame, so using it would shift the window by the title bar's height at each restore.
    setGeometry(QRect(QPoint(left, top), size()));
}

void winStateWindow::resizeWindow(qint32 height, qint32 width) {
    // The interface passes height first, QWidget takes width first.
    resize(width, height);
}

void winStateWindow::showWindow(bool visible) {
    setVisible(visible);
}

} // namespace pax
