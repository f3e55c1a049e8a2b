#pragma once

#include "core/Variant.h"

#include <QString>

#include <memory>

class QDialog;
class QWidget;

namespace pax {

class HVstatusList;
class beeper;
class preferences;

// The system colour picker.
class colorChooser {
public:
    virtual ~colorChooser() = default;
    // Asks with prompt, starting from color; true with the confirmed colour in color.
    virtual bool chooseColor(QWidget* parent, const QString& prompt, Color& color) = 0;
};

// What the status-choice editor and its dialog need of the application.
class statusEditorContext {
public:
    virtual ~statusEditorContext() = default;
    virtual std::shared_ptr<preferences> winStates() = 0;
    virtual HVstatusList& statusList() = 0;
    // Rebuilds the Status menus from the list's order.
    virtual void statusMenusSetup() = 0;
    virtual void cautionAlert(const QString& message) = 0;
    // Shows dialog application-modal and returns once it is hidden.
    virtual void runModal(QDialog& dialog) = 0;
    virtual colorChooser& colors() = 0;
    // The beep of a refused key.
    virtual beeper& keyBeeper() = 0;
};

// The desktop's forms of the dialog services: a caution SystemAlert, QDialog::exec, QColorDialog
// and the application's beep. The application supplies the rest.
class desktopStatusEditorContext : public statusEditorContext, private colorChooser {
public:
    void cautionAlert(const QString& message) override;
    void runModal(QDialog& dialog) override;
    colorChooser& colors() override { return *this; }
    beeper& keyBeeper() override;

private:
    bool chooseColor(QWidget* parent, const QString& prompt, Color& color) override;
};

} // namespace pax
