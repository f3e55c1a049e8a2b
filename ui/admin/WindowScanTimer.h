#pragma once

#include "controls/editFieldUndoableKeyChecker.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace pax {

class windowScanTimerContext;

// "Scan Timer": switches the scheduled network scan on or off and sets its interval. It only
// reads the scan timer's values when it opens; every change goes through the network settings,
// to which the timer listens. Closing it stores nothing.
class WindowScanTimer : public QWidget {
public:
    static constexpr int kWidth = 454;
    static constexpr int kHeight = 84;

    // Builds the controls and fills them from the scan timer; shows nothing. The context must
    // outlive the window.
    explicit WindowScanTimer(windowScanTimerContext& context, QWidget* parent = nullptr);

    // The window that is open, or a new one made with context, centred and shown; closing it
    // ends it.
    static WindowScanTimer& shared(windowScanTimerContext& context);

    void Event_Open();
    void forceScan_chk_Action();
    void timeLength_txt_Open();
    void timeLength_txt_TextChange();
    void timeUnit_popUp_Change();
    // Whether the length, read as a number, lies inside the chosen unit's bounds: 1 to 59
    // minutes, 1 to 23 hours, 1 to 27 days.
    bool setButtonEnabled() const;
    void set_but_Action();

    QCheckBox& forceScan_chk() const { return *m_forceScan; }
    editFieldUndoableKeyCheckerLine& timeLength_txt() const { return *m_timeLength; }
    QComboBox& timeUnit_popUp() const { return *m_timeUnit; }
    QPushButton& set_but() const { return *m_set; }

private:
    void buildControls();
    void placeControls();
    double timeLength() const;

    windowScanTimerContext& m_context;
    bool m_inOpen = false;

    QCheckBox* m_forceScan = nullptr;
    editFieldUndoableKeyCheckerLine* m_timeLength = nullptr;
    QComboBox* m_timeUnit = nullptr;
    QPushButton* m_set = nullptr;
};

} // namespace pax
