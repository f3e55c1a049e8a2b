#include "app/sounds.h"

namespace pax {

std::unique_ptr<soundPlayer> makeCanberraPlayer() {
    return nullptr;
}

soundNX::soundNX(soundPlayer& player, QString path, qint32 volume)
    : m_player(player), m_path(std::move(path)), m_volume(volume) {}
void soundNX::play() {}

sounds::sounds(soundPlayer& player) : m_player(player) {}
void sounds::set(const QString&, std::shared_ptr<eSound>) {}
std::shared_ptr<eSound> sounds::get(const QString&) const {
    return nullptr;
}
void sounds::playNamedSound(const QString&, qint32) {}

} // namespace pax
