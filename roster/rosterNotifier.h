#pragma once

#include <QString>
#include <QtGlobal>

namespace pax {

// What the roster messenger needs of the application to tell the user that somebody's status
// changed: a sound of the application's sound table, and the attention request of the main
// window, whose state (pending, in the background) the application keeps.
class rosterNotifier {
public:
    virtual ~rosterNotifier() = default;

    // Plays the named sound at volume (1 to 100); an unknown name plays nothing.
    virtual void playNamedSound(const QString& sound, qint32 volume) = 0;
    // True while the application is not the active one.
    virtual bool inBackground() const = 0;
    // True from requestAttention until the application comes to the front and drops the request.
    virtual bool attentionPending() const = 0;
    // Starts an attention request for the main window and keeps it pending.
    virtual void requestAttention() = 0;
};

} // namespace pax
