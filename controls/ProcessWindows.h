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

// Shows the top-level windows that ProcessShowHideApp(false) hid and restores those that
// ProcessMinimizeApp minimized (unless the user restored them meanwhile), or hides every visible
// one. Windows the window manager does not handle (a tray icon's) are left alone.
void ProcessShowHideApp(bool show);

// Minimizes every visible window, and always (when given) even when it is hidden, so that the
// program keeps an entry in the desktop's task bar; ProcessShowHideApp(true) restores them.
void ProcessMinimizeApp(QWidget* always = nullptr);

} // namespace pax::ProcessDeclares
