#include "app/sounds.h"

#include "core/TextCompare.h"

#include <canberra.h>

#include <cmath>

namespace pax {
namespace {

// One context for the run, opened at the first sound. Every failure is ignored: a machine
// without a sound server or sound card simply stays silent.
class canberraPlayer : public soundPlayer {
public:
    ~canberraPlayer() override {
        if (m_context) {
            ca_context_destroy(m_context);
        }
    }

    void playFile(const QString& path, qint32 volume) override {
        if (path.isEmpty() || volume <= 0 || !context()) {
            return;
        }
        // libcanberra takes the volume as decibels, written in the "C" locale.
        const double decibels = 20.0 * std::log10(double(qMin(volume, 100)) / 100.0);
        const QByteArray volumeText = QByteArray::number(decibels, 'f', 2);
        ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, path.toLocal8Bit().constData(),
                        CA_PROP_CANBERRA_VOLUME, volumeText.constData(), nullptr);
    }

private:
    ca_context* context() {
        if (!m_context && ca_context_create(&m_context) == CA_SUCCESS) {
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Paxtell", nullptr);
            ca_context_open(m_context);
        }
        return m_context;
    }

    ca_context* m_context = nullptr;
};

} // namespace

std::unique_ptr<soundPlayer> makeCanberraPlayer() {
    return std::make_unique<canberraPlayer>();
}

soundNX::soundNX(soundPlayer& player, QString path, qint32 volume)
    : m_player(player), m_path(std::move(path)), m_volume(volume) {}

void soundNX::play() {
    if (!m_path.isEmpty()) {
        m_player.playFile(m_path, m_volume);
    }
}

sounds::sounds(soundPlayer& player) : m_player(player) {}

void sounds::set(const QString& name, std::shared_ptr<eSound> sound) {
    m_sounds.insert(foldedKey(name), std::move(sound));
}

std::shared_ptr<eSound> sounds::get(const QString& name) const {
    return m_sounds.value(foldedKey(name));
}

void sounds::playNamedSound(const QString& name, qint32 volume) {
    if (volume <= 0) {
        return;
    }
    const std::shared_ptr<eSound> sound = get(name);
    if (sound) {
        sound->setVolume(volume);
        sound->play();
    }
}

} // namespace pax
