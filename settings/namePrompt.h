#pragma once

#include <QString>

namespace pax {

// Asks the user for a name: the application's modal name dialog. The settings layer asks
// through it on the first run and never shows a window itself.
class namePrompt {
public:
    virtual ~namePrompt() = default;
    // Shows the dialog with name as the proposal; an empty title gives its welcome mode. True
    // when the user confirmed, with the confirmed name in name; false when the user cancelled.
    virtual bool askForName(QString& name, const QString& title) = 0;
};

} // namespace pax
