#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

namespace pax::SystemAlerts {

// The alert kinds the program uses.
constexpr qint32 kNote = 1;
constexpr qint32 kCaution = 2;

// A movable, application-modal alert, the program brought to the front first; the texts are
// shown as plain text. Type 1 is a note, 2 a caution. Each call waits until it is dismissed.
void SystemAlert(const QString& message);
void SystemAlert(qint32 type, const QString& message);
void SystemAlert(qint32 type, const QString& error, const QString& explanation);
// Two buttons, "OK"/"Cancel" with okCancel, else "Yes"/"No"; the first is the default and no
// button answers Escape. True exactly when the default button was pressed.
bool SystemAlert(qint32 type, const QString& error, const QString& explanation, bool okCancel);

// The buttons of an alert: "OK" alone, or a question whose first button is the default.
enum class alertButtons { ok, okCancel, yesNo };

// The alert the forms above show, built but not shown; type 0 stop, 1 note, 2 caution, 3 plain.
// A question answers only through its buttons: Escape and closing the window choose nothing.
std::unique_ptr<QMessageBox> buildAlert(qint32 type, const QString& error,
                                        const QString& explanation, alertButtons buttons);

} // namespace pax::SystemAlerts
