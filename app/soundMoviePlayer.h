#pragma once

#include <QString>

namespace pax {

class soundPlayer;

// The one player every movie sound shares: starting a movie cuts off the one still playing.
// Its volume runs from 0 to 256.
class soundMoviePlayer {
public:
    explicit soundMoviePlayer(soundPlayer& player) : m_player(player) {}
    void setVolume(qint32 volume) { m_volume = volume; }
    qint32 volume() const { return m_volume; }
    bool holdsMovie() const { return !m_movie.isEmpty(); }
    void stop();
    // Stops the movie it holds, then starts file.
    void play(const QString& file);

private:
    soundPlayer& m_player;
    QString m_movie;
    quint32 m_playing = 0;
    qint32 m_volume = 256;
};

} // namespace pax
