#pragma once

class QWidget;

namespace pax::ProcessDeclares {

// Brings the program to the front: every visible top-level window is raised and the first (or
// window, when given and visible) activated.
void ProcessBringAppToFront(QWidget* window = nullptr);

// Shows the top-level windows that ProcessShowHideApp(false) hid, or hides every visible one.
void ProcessShowHideApp(bool show);

} // namespace pax::ProcessDeclares
