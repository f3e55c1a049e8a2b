#pragma once

class QAbstractButton;
class QWidget;

namespace pax {

// A plain window (not a dialog) has no default or cancel button of its own: Return and Enter
// press ok, and Escape presses cancel, wherever the focus is in the window, as a dialog's keys
// would. A disabled button ignores its key. Either button may be null. A multi-line field keeps
// its own Return.
void pressButtonsOnKeys(QWidget& window, QAbstractButton* ok, QAbstractButton* cancel);

} // namespace pax
