#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

namespace pax {

// Plays sound files: libcanberra in the program, a recording fake in tests.
class soundPlayer {
public:
    virtual ~soundPlayer() = default;
    // Starts playing the WAV or Ogg file at volume (0 to 100) and returns at once.
    virtual void playFile(const QString& path, qint32 volume) = 0;
};

// libcanberra's player; it plays nothing when no sound server answers.
std::unique_ptr<soundPlayer> makeCanberraPlayer();

// A sound of the sound table.
class eSound {
public:
    virtual ~eSound() = default;
    virtual void setVolume(qint32 volume) = 0;
    virtual void play() = 0;
};

// A sound over a file of its own, with its volume (0 to 100). An empty path plays nothing.
class soundNX : public eSound {
public:
    soundNX(soundPlayer& player, QString path, qint32 volume);
    void setVolume(qint32 volume) override { m_volume = volume; }
    void play() override;
    qint32 volume() const { return m_volume; }
    const QString& path() const { return m_path; }

private:
    soundPlayer& m_player;
    QString m_path;
    qint32 m_volume;
};

// The table of named sounds. A sound is found by its name only, never opened by a path made from
// it: names come from settings, which peers can send.
class sounds {
public:
    explicit sounds(soundPlayer& player);

    soundPlayer& player() { return m_player; }
    // Adds the sound under name, replacing one of that name (letter case ignored).
    void set(const QString& name, std::shared_ptr<eSound> sound);
    std::shared_ptr<eSound> get(const QString& name) const;
    qsizetype count() const { return m_sounds.size(); }
    // At a volume above 0 the named sound plays at that volume; an unknown name plays nothing.
    void playNamedSound(const QString& name, qint32 volume);

private:
    soundPlayer& m_player;
    QHash<QString, std::shared_ptr<eSound>> m_sounds; // by folded name
};

} // namespace pax
