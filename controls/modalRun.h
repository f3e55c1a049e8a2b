#pragma once

#include <functional>

namespace pax {

// Runs a dialog modally: exec() in the program; with a seam (tests), the dialog is shown as exec()
// would show it and handed to the seam, which answers it without a loop of its own.
template <class Dialog>
void runModal(Dialog& dialog, const std::function<void(Dialog&)>& seam) {
    if (seam) {
        dialog.show();
        seam(dialog);
    } else {
        dialog.exec();
    }
}

} // namespace pax
