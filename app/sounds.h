#pragma once

#include "core/Registration.h"
#include "storage/prefsClient.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;

namespace pax {

class platformInfo;
class preferences;
class soundMoviePlayer;

// Plays sound files: libcanberra in the program, a recording fake in tests.
class soundPlayer {
public:
    virtual ~soundPlayer() = default;
    // Starts playing the WAV or Ogg file at volume (0 to 100) and returns at once with an id
    // for stop; 0 when nothing started.
    virtual quint32 playFile(const QString& path, qint32 volume) = 0;
    // Cuts off the play of that id; an id that ended or is 0 does nothing.
    virtual void stop(quint32 id) = 0;
};

// libcanberra's player; it plays nothing when no sound server answers.
std::unique_ptr<soundPlayer> makeCanberraPlayer();

// Whether the movie component is installed; the running system's has none. The version itself
// comes from platform()'s "qtim".
class movieComponentInfo {
public:
    virtual ~movieComponentInfo() = default;
    virtual bool installed() const = 0;
    virtual const platformInfo& platform() const;
};

// A sound of the sound table.
class eSound {
public:
    virtual ~eSound() = default;
    virtual void setVolume(qint32 volume) = 0;
    virtual void play() = 0;
};

// A plain sound with a player of its own per play, at its volume (0 to 100). snd is the opened
// sound (its file); none plays nothing.
class soundNX : public eSound {
public:
    soundNX(soundPlayer& player, QString path, qint32 volume);
    void setVolume(qint32 volume) override { m_volume = volume; }
    void play() override;
    virtual void load() {}
    qint32 volume() const { return m_volume; }
    const QString& path() const { return m_snd ? *m_snd : m_none; }
    // Forgets the opened sound; a play already started goes on.
    void clearSound() { m_snd.reset(); }

protected:
    explicit soundNX(soundPlayer& player) : m_player(player), m_volume(0) {}
    std::optional<QString> m_snd;

private:
    soundPlayer& m_player;
    qint32 m_volume;
    QString m_none;
};

// A WAV file opened at its first play (and after clearSound), never before.
class soundNXFile : public soundNX {
public:
    soundNXFile(soundPlayer& player, QString file);
    void load() override;

private:
    QString m_soundFile;
};

// An Ogg file played through the one movie player that every movie sound shares.
class soundMovie : public eSound {
public:
    soundMovie(QString file, soundMoviePlayer& player);
    void load();
    void play() override;
    // Sets the shared player's volume at once, on its scale of 0 to 256.
    void setVolume(qint32 volume) override;

private:
    std::optional<QString> m_snd;
    QString m_soundFile;
    soundMoviePlayer& m_player;
};

// The file's kind by its first bytes only.
enum class soundFileKind { none, plain, movie };
soundFileKind soundKindOf(const QString& path);

// What the table needs at its making. Null and empty fields mean none.
struct soundTableSetup {
    soundMoviePlayer* moviePlayer = nullptr;
    QString dataSoundsFolder;
    QString systemSoundsFolder;                 // empty: the sound theme's (getMacOSXSoundsFolder)
    const movieComponentInfo* movies = nullptr; // null: not installed
    preferences* prefs = nullptr;               // "reloadSounds"
    std::function<void(class sounds&)> fillDefaultSoundList;
};

// The table of named sounds. A sound is found by its name only, never opened by a path made from
// it: names come from settings, which peers can send. Only files found in the two folders are
// ever opened.
class sounds : public prefsClient {
public:
    explicit sounds(soundPlayer& player);
    // Reads the version, then the data folder's files and the system folder's.
    sounds(soundPlayer& player, const soundTableSetup& setup);
    ~sounds() override;
    sounds(const sounds&) = delete;
    sounds& operator=(const sounds&) = delete;

    soundPlayer& player() { return m_player; }
    // Adds the sound under name, replacing one of that name (letter case ignored).
    void set(const QString& name, std::shared_ptr<eSound> sound);
    std::shared_ptr<eSound> get(const QString& name) const;
    qsizetype count() const { return m_sounds.size(); }
    QStringList keys() const;
    // At a volume above 0 the named sound plays at that volume; an unknown name plays nothing.
    void playNamedSound(const QString& name, qint32 volume);
    // Appends every name, sorted, to popup, and selects the last row matching name (letter case
    // ignored); without a match the selection stays.
    void fillSoundMenu(QComboBox& popup, const QString& name) const;
    void addFileSounds(const QString& folder);
    bool quickTimeFails() const { return m_quickTimeFails; }
    bool mustReload() const { return m_mustReload; }
    // "reloadSounds": a file sound opens its file again at every play.
    void prefChanged(const QString& key, const Variant& newValue, const Variant& oldValue) override;

    // The version test: true for versions 7.0.0 to 7.0.2 by the first three hexadecimal digits.
    static bool versionFails(qint32 gestaltValue);
    // The freedesktop sound theme's stereo sounds in the first folder of $XDG_DATA_DIRS that has
    // them; empty when none has.
    static QString getMacOSXSoundsFolder();
    static bool isValidSoundFile(const QString& name) { return !name.startsWith(u'.'); }

private:
    void setQuickTimeFails(const movieComponentInfo* movies);

    soundPlayer& m_player;
    soundMoviePlayer* m_moviePlayer = nullptr;
    QHash<QString, std::shared_ptr<eSound>> m_sounds; // by folded name
    QHash<QString, QString> m_names;                  // folded name -> name as set
    bool m_mustReload = false;
    bool m_quickTimeFails = false;
    Registration m_reloadRegistration;
};

} // namespace pax
