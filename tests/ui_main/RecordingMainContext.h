#pragma once

#include "ui/main/windowMainContext.h"

#include <QStringList>

namespace pax::testing {

// The program's side as the main window sees it: the local user Oli, a clock, no messenger, and
// each program-wide action written down ("hide", "scan", "show <window>", "alert <error>").
class RecordingMainContext : public windowMainContext {
public:
    explicit RecordingMainContext(const Clock& clock) : m_clock(clock) {}
    QString myname() const override { return QStringLiteral("Oli"); }
    const Clock& clock() const override { return m_clock; }
    PXTmessenger* rosterMessenger() const override { return nullptr; }
    void statusSetMenusChecked() override {}
    bool quitting() const override { return quit; }
    void hideApplication() override { calls << QStringLiteral("hide"); }
    bool canScanNetwork() const override { return canScan; }
    void scanNetwork() override { calls << QStringLiteral("scan"); }
    void showWindow(QWidget& window) override {
        calls << QStringLiteral("show ") + window.objectName();
        window.show();
    }
    void showAlert(const QString& error, const QString&) override {
        calls << QStringLiteral("alert ") + error;
    }

    bool quit = false;
    bool canScan = true;
    QStringList calls;

private:
    const Clock& m_clock;
};

} // namespace pax::testing
