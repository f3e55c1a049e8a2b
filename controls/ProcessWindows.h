#pragma once

class QWidget;

namespace pax {
class platformInfo;
}

namespace pax::ProcessDeclares {

// The system version from which the program can bring only its front window forward.
constexpr int frontWindowOnlyVersion = 0x1020;

// Brings the program to the front: the windows that hiding it hid come back, then windows are
// raised and the front one (window's own, when given and visible, else the active or first
// visible one) is raised last and activated. With a window, and a system version ("sysv") of at
// least frontWindowOnlyVersion, only that front window is raised; otherwise every visible one.
// info: the running system's when null.
void ProcessBringAppToFront(QWidget* window = nullptr, const platformInfo* info = nullptr);

// Shows the top-level windows that ProcessShowHideApp(false) hid, or hides every visible one.
void ProcessShowHideApp(bool show);

} // namespace pax::ProcessDeclares
