#pragma once

#include "settings/screenSet.h"
#include "settings/stateWindow.h"
#include "settings/windowState.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace pax {

class preferences;

// A window that comes back where it stood: it keeps its windowState under a state name in the
// store of window states, restores it when made, and writes every move and resize back to the
// store at once. The store is shared and must be opened before the window is made. Qt reports
// the moves and resizes of a hidden window when it is next shown; they are recorded then.
// A subclass builds its controls first and calls initializeWinState at the end of its own
// constructor (through the protected constructor), so its makeNewWindowState and sanityCheck
// are in force.
class winStateWindow : public QWidget, public stateWindow {
public:
    // null screens: the desktop's.
    winStateWindow(std::shared_ptr<preferences> winStates, const QString& stateName,
                   std::shared_ptr<const screenSet> screens = nullptr, QWidget* parent = nullptr);

    // stateWindow: the content area in global pixels, as QWidget::geometry gives it.
    QRect windowGeometry() const override;
    QSize windowMinimumSize() const override;
    bool windowVisible() const override;
    void moveWindow(qint32 top, qint32 left) override;
    void resizeWindow(qint32 height, qint32 width) override;
    void showWindow(bool visible) override;

    // pax:: because QWidget has a windowState of its own.
    const std::shared_ptr<pax::windowState>& myState() const { return m_myState; }
    const QString& myStateName() const { return m_myStateName; }

protected:
    explicit winStateWindow(std::shared_ptr<const screenSet> screens = nullptr,
                            QWidget* parent = nullptr);
    // Restores the stored state, or stores the window's designed geometry when there is none
    // (or sanityCheck discards it) and saves the store.
    void initializeWinState(std::shared_ptr<preferences> winStates, const QString& stateName);

    // myState becomes a new state made from this window.
    virtual void makeNewWindowState();
    // True when myState, as just read, must be discarded: here when its top lies above the
    // main screen's available top.
    virtual bool sanityCheck();
    // Raised on a move once the state is restored; true keeps the move out of the store.
    virtual bool Moved() { return false; }
    // Raised on every resize, also while the state is being restored.
    virtual void Resized() {}

    void setMyState(std::shared_ptr<pax::windowState> state) { m_myState = std::move(state); }
    const screenSet& screens() const { return *m_screens; }

    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Set before initializeWinState: a restored state places the window but keeps its size.
    bool ignoreSize = false;

private:
    void restoreOrCreateState();
    void rememberGeometry();
    void recordMove();
    void recordResize();
    void saveStates();

    std::shared_ptr<const screenSet> m_screens;
    std::shared_ptr<preferences> m_winStates;
    QString m_myStateName;
    std::shared_ptr<pax::windowState> m_myState; // the very object the store holds under the name
    bool m_initializingWinStates = true;
    // The geometry last seen: Qt also reports the unchanged geometry when a hidden window is
    // shown, which is no move or resize of it.
    QPoint m_knownPosition;
    QSize m_knownSize;
};

} // namespace pax
