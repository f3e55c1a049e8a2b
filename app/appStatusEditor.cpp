/*
 * Connects the status-choice editor to the program through a context object that forwards each
 * request to the app when it is made. The context holds the app by reference, so the app must
 * outlive it. Installing the editor only stores a factory; no window exists until that factory is
 * called.
 */
#include "app/appStatusEditor.h"

#include "app/app.h"
#include "roster/HVstatusList.h"
#include "ui/prefs/WindowPreferencesOrdered.h"
#include "ui/prefs/statusEditorContext.h"
#include "ui/prefs/statusListHandler.h"

namespace pax {

namespace {

class appStatusEditorContext : public desktopStatusEditorContext {
public:
    explicit appStatusEditorContext(app& program) : m_program(program) {}
    std::shared_ptr<preferences> winStates() override { return m_program.winStates(); }
    // Dereferenced unchecked: the program must have its status list before the editor asks for it.
    HVstatusList& statusList() override { return *m_program.statusList(); }
    void statusMenusSetup() override { m_program.statusMenusSetup(); }

private:
    app& m_program;
};

} // namespace

std::shared_ptr<statusEditorContext> makeStatusEditorContext(app& program) {
    return std::make_shared<appStatusEditorContext>(program);
}

void installStatusListEditor(app& program, std::shared_ptr<statusEditorContext> context) {
    program.makeStatusListEditor = [context]() -> QWidget* {
        // The handler gets the context by reference; the lambda's shared copy keeps that context
        // alive while makeStatusListEditor holds the lambda.
        auto* window = new WindowPreferencesOrdered(std::make_unique<statusListHandler>(*context),
                                                    false, true, context->winStates());
        window->setColumnWidths(QStringLiteral("100%,0"));
        return window;
    };
}

} // namespace pax
