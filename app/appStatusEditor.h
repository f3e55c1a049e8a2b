#pragma once

#include <memory>

namespace pax {

class app;
class statusEditorContext;

// The status-choice editor's view of the program: its window states, its status list and its
// Status menus, with the desktop's alert, modal run, colour picker and beep.
std::shared_ptr<statusEditorContext> makeStatusEditorContext(app& program);

// Makes program's makeStatusListEditor build the status-choice editor over context.
void installStatusListEditor(app& program, std::shared_ptr<statusEditorContext> context);

} // namespace pax
