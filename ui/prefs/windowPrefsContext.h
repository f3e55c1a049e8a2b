#pragma once

#include "core/Timer.h"

#include <QString>

#include <memory>

class QComboBox;

namespace pax {

class preferences;
class screenSet;
class TQdestinationList;
class VKprefs;

// What the Preferences window needs of the program: the main settings, the window states, the
// directory and the local user, the sound table, the Option key, its timer and the tab to show.
class windowPrefsContext {
public:
    virtual ~windowPrefsContext() = default;
    virtual VKprefs& prefs() = 0;
    virtual std::shared_ptr<preferences> winStates() = 0;
    // Null: the desktop's.
    virtual std::shared_ptr<const screenSet> screens() = 0;
    // Asked again at each use, since users join while the window is open; null: none.
    virtual TQdestinationList* directory() const = 0;
    virtual QString myname() const = 0;
    // Appends the sound table's names to popup and selects the one named, as the table does.
    virtual void fillSoundMenu(QComboBox& popup, const QString& name) = 0;
    // An unknown name or a volume of 0 or less plays nothing.
    virtual void playNamedSound(const QString& name, qint32 volume) = 0;
    // Option held at this moment (Alt or Shift).
    virtual bool optionKeyDown() const = 0;
    // Empty: the event loop's timers.
    virtual timerDriverFactory timers() const = 0;
    // The tab to show at the next open; the window records the shown one when it closes.
    virtual qint32 currentPrefGroup() const = 0;
    virtual void setCurrentPrefGroup(qint32 group) = 0;
};

} // namespace pax
