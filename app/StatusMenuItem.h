#pragma once

#include <QAction>

namespace pax {

class app;

// A status choice in the Status menu: choosing it sets the local user's status to its text.
// It has no name, so no menu handler is bound to it. The text is shown as written ("&" makes
// no mnemonic). The application outlives it: the menu bar goes with the main window, which the
// application deletes first.
class StatusMenuItem : public QAction {
public:
    StatusMenuItem(app& owner, const QString& choice, QObject* parent);

    // The choice as written.
    QString Text() const;
    // Sends the choice as the own status with an empty note, leaving the stored note alone.
    bool Event_Action();

private:
    app& m_owner;
};

} // namespace pax
