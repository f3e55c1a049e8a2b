/*
 * Plays one movie at a time, keeping its file and play id so that the next play can cut it off;
 * volume 128 of 256 goes out as 50.
 */
#include "app/soundMoviePlayer.h"

#include "app/sounds.h"

#include <QtMath>

namespace pax {

void soundMoviePlayer::stop() {
    m_player.stop(m_playing);
    m_playing = 0;
    m_movie.clear();
}

void soundMoviePlayer::play(const QString& file) {
    if (holdsMovie()) {
        stop();
    }
    m_movie = file;
    // The sound player's scale is 0 to 100.
    m_playing = m_player.playFile(file, qRound(m_volume * 100.0 / 256.0));
}

} // namespace pax
