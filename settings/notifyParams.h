#pragma once

#include "core/Serializable.h"

#include <QString>

namespace pax {

// What happens when something concerns one person or one kind of message: a sound at a volume,
// an attention request, bringing the program to the front. A plain value kept in the main
// settings; its fields are edited directly.
class notifyParams : public Serializable {
public:
    // Every flag false, no sound, volume 0: the record has no defaults of its own.
    notifyParams() = default;
    notifyParams(bool alert, bool icon, bool open, bool soundActive, const QString& sound,
                 qint32 volume);
    notifyParams(const notifyParams& other) = default;
    notifyParams& operator=(const notifyParams& other) = default;

    // The record the Preferences window shows for a person who has none stored, and its factory
    // setting: only the status-change sound named, at volume 40, everything off.
    static notifyParams personDefault();

    QString type() const override { return QStringLiteral("notifyParams"); }
    // Six typed lines: alert, icon, open, soundActive, sound, volume (the constructor's order).
    QString serialize() const override;
    // Reads the lines in that order; fields whose line is missing keep their value.
    bool unserialize(const QString& text) override;

    bool icon = false;        // ask for the user's attention while the program is not active
    bool soundActive = false; // play sound
    QString sound;
    bool alert = false; // carried and stored; nothing acts on it
    bool open = false;  // bring the program to the front
    qint32 volume = 0;  // 0 to 100
};

} // namespace pax
