#pragma once

#include "storage/prefsClient.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace pax {

// The frame of a hider that would send the program's windows to a system-tray icon; there is no
// such icon here, so only showWindow does anything.
class hidingHandler : public prefsClient {
public:
    explicit hidingHandler(QWidget* window);
    ~hidingHandler() override;

    void prefChanged(const QString& key, const Variant& newValue, const Variant& oldValue) override;
    virtual void setSTonly(bool flag);
    virtual void wstMouseLeftButtonDown();
    virtual void showHidingWindows();
    // Shows the window.
    virtual void showWindow(QWidget* window);
    virtual void removeWST();
    virtual void addWST();

protected:
    QPointer<QWidget> myWin;
    bool STonly = false;
};

// The main window's hider.
class PXTHidingHandler : public hidingHandler {
public:
    using hidingHandler::hidingHandler;

    void wstMouseLeftButtonDown() override;
    void showHidingWindows() override;
    virtual void goIntoHiding();

private:
    QList<QPointer<QWidget>> hiddenVisibleWindows;
};

} // namespace pax
