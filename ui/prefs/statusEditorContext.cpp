/*
 * Backs the status editor's dialog services with the application's alert and beep and with Qt's
 * modal loop and colour dialog.
 */
#include "ui/prefs/statusEditorContext.h"

#include "controls/SystemAlerts.h"
#include "controls/beeper.h"

#include <QColorDialog>
#include <QDialog>

namespace pax {

void desktopStatusEditorContext::cautionAlert(const QString& message) {
    SystemAlerts::SystemAlert(SystemAlerts::kCaution, message);
}

void desktopStatusEditorContext::runModal(QDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

beeper& desktopStatusEditorContext::keyBeeper() {
    return applicationBeeper();
}

bool desktopStatusEditorContext::chooseColor(QWidget* parent, const QString& prompt, Color& color) {
    const QColor chosen =
        QColorDialog::getColor(QColor(color.red, color.green, color.blue), parent, prompt);
    // Cancelling the picker yields an invalid colour; the caller's color then keeps its value,
    // which was also the picker's starting point.
    if (!chosen.isValid()) {
        return false;
    }
    color = Color{chosen.red(), chosen.green(), chosen.blue()};
    return true;
}

} // namespace pax
