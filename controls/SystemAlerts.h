#pragma once

#include <QString>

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

} // namespace pax::SystemAlerts
