/*
 * Finds sound files in two folders, keeps them in a table by case-folded name and plays them by
 * that name. The constructor takes the default list and then the folders, telling WAV sounds from
 * Ogg movies by their first bytes. playNamedSound looks the name up, sets the volume and then
 * plays: a WAV goes straight to the sound player, a movie through the shared movie player. The
 * sounds hold references to these players, so both must outlive the table and any sound taken from
 * it.
 */
#include "app/sounds.h"

#include "app/soundMoviePlayer.h"
#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "platform/platformInfo.h"
#include "storage/preferences.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtMath>

#include <canberra.h>

#include <algorithm>
#include <cmath>

namespace pax {
namespace {

// One context for the run, opened at the first sound. Every failure is ignored: a machine
// without a sound server or sound card simply stays silent, and nothing waits for it.
class canberraPlayer : public soundPlayer {
public:
    ~canberraPlayer() override {
        if (m_context) {
            ca_context_destroy(m_context);
        }
    }

    quint32 playFile(const QString& path, qint32 volume) override {
        // Volume 0 must stop here, since its logarithm below would be minus infinity.
        if (path.isEmpty() || volume <= 0 || !context()) {
            return 0;
        }
        // libcanberra takes the volume as decibels, written in the "C" locale.
        const double decibels = 20.0 * std::log10(double(qMin(volume, 100)) / 100.0);
        // Volume 100 gives 0.00, 50 gives -6.02 and 1 gives -40.00; anything above 100 counts as
        // 100.
        const QByteArray volumeText = QByteArray::number(decibels, 'f', 2);
        // Counting up before use makes the first id 1, which keeps 0 free to mean that nothing
        // started.
        const quint32 id = ++m_lastId;
        const int result = ca_context_play(
            m_context, id, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData(),
            CA_PROP_CANBERRA_VOLUME, volumeText.constData(), nullptr);
        return result == CA_SUCCESS ? id : 0;
    }

    void stop(quint32 id) override {
        if (id != 0 && m_context) {
            ca_context_cancel(m_context, id);
        }
    }

private:
    ca_context* context() {
        // A failed creation leaves the pointer null, so the next play tries again.
        if (!m_context && ca_context_create(&m_context) == CA_SUCCESS) {
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Paxtell", nullptr);
            ca_context_open(m_context);
        }
        return m_context;
    }

    ca_context* m_context = nullptr;
    quint32 m_lastId = 0;
};

class noMovieComponent : public movieComponentInfo {
public:
    bool installed() const override { return false; }
};

// The leading decimal digits of text; none give 0.
qint32 leadingNumber(const QString& text) {
    // The one caller passes at most three characters, so the number cannot overflow.
    qint32 number = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) {
            break;
        }
        number = number * 10 + c.digitValue();
    }
    return number;
}

} // namespace

std::unique_ptr<soundPlayer> makeCanberraPlayer() {
    return std::make_unique<canberraPlayer>();
}

const platformInfo& movieComponentInfo::platform() const {
    return systemPlatformInfo();
}

soundFileKind soundKindOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return soundFileKind::none;
    }
    // A WAV file has RIFF at byte 0 and WAVE at byte 8, after a four-byte size, hence 12 bytes. An
    // Ogg file needs only its first four, so a shorter one still counts.
    const QByteArray head = file.read(12);
    if (head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") {
        return soundFileKind::plain;
    }
    return head.startsWith("OggS") ? soundFileKind::movie : soundFileKind::none;
}

soundNX::soundNX(soundPlayer& player, QString path, qint32 volume)
    : m_player(player), m_volume(volume) {
    // An empty path leaves the sound unset rather than set to an empty name; play then calls load,
    // which does nothing in this class.
    if (!path.isEmpty()) {
        m_snd = std::move(path);
    }
}

void soundNX::play() {
    if (!m_snd) {
        load();
    }
    if (m_snd) {
        m_player.playFile(*m_snd, m_volume);
    }
}

soundNXFile::soundNXFile(soundPlayer& player, QString file)
    : soundNX(player), m_soundFile(std::move(file)) {}

void soundNXFile::load() {
    // The kind is checked again at opening, because the file may have changed since the folder was
    // read. A failure leaves the sound unset, and the next play tries again.
    if (!m_soundFile.isEmpty() && soundKindOf(m_soundFile) == soundFileKind::plain) {
        m_snd = m_soundFile;
    }
}

soundMovie::soundMovie(QString file, soundMoviePlayer& player)
    : m_soundFile(std::move(file)), m_player(player) {}

void soundMovie::load() {
    if (!m_soundFile.isEmpty() && soundKindOf(m_soundFile) == soundFileKind::movie) {
        m_snd = m_soundFile;
    }
}

void soundMovie::play() {
    if (!m_snd) {
        load();
    }
    // Stopping comes before the test of this sound's own file, so the earlier movie is cut off
    // even when this one cannot be opened.
    if (m_player.holdsMovie()) {
        m_player.stop();
    }
    if (m_snd) {
        m_player.play(*m_snd);
    }
}

void soundMovie::setVolume(qint32 volume) {
    // 100 becomes 256 and 50 becomes 128. The player is shared, so the value also holds for the
    // next movie unless that one sets its own first.
    m_player.setVolume(qRound(volume * 2.56));
}

sounds::sounds(soundPlayer& player) : m_player(player) {}

sounds::sounds(soundPlayer& player, const soundTableSetup& setup) : m_player(player) {
    reportFailures(QStringLiteral("sounds"), [&] {
        setQuickTimeFails(setup.movies);
        // Must be set before the folders are read, since addFileSounds skips Ogg files while there
        // is no movie player.
        m_moviePlayer = setup.moviePlayer;
        if (setup.prefs) {
            m_reloadRegistration =
                setup.prefs->registerPrefClientScoped(this, QStringLiteral("reloadSounds"));
            m_mustReload = setup.prefs->get(QStringLiteral("reloadSounds")).toBoolean();
        }
        if (!m_mustReload && setup.fillDefaultSoundList) {
            setup.fillDefaultSoundList(*this);
        }
        if (!m_quickTimeFails) {
            // Later entries replace earlier ones of the same name: a data folder file wins over a
            // default sound, and a system folder file over both.
            addFileSounds(setup.dataSoundsFolder);
            addFileSounds(setup.systemSoundsFolder.isEmpty() ? getMacOSXSoundsFolder()
                                                             : setup.systemSoundsFolder);
        }
    });
}

sounds::~sounds() = default;

void sounds::setQuickTimeFails(const movieComponentInfo* movies) {
    if (!movies || !movies->installed()) {
        return;
    }
    qint32 value = 0;
    movies->platform().gestalt(QStringLiteral("qtim"), value); // a failure leaves 0
    m_quickTimeFails = versionFails(value);
}

bool sounds::versionFails(qint32 gestaltValue) {
    // Hexadecimal text drops leading zeros, so 0x07018000 reads "7018000" and its first three
    // digits give 701, which fails. 0x07100000 gives 710 and passes, as does 0 from a failed
    // query.
    const QString hex = QString::number(quint32(gestaltValue), 16);
    const qint32 version = leadingNumber(hex.left(3));
    return version >= 700 && version <= 702;
}

QString sounds::getMacOSXSoundsFolder() {
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) {
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& base : dirs.split(u':', Qt::SkipEmptyParts)) {
        const QString folder = QDir(base).filePath(QStringLiteral("sounds/freedesktop/stereo"));
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QString();
}

void sounds::addFileSounds(const QString& folder) {
    reportFailures(QStringLiteral("addFileSounds"), [&] {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            return;
        }
        const QFileInfoList items =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
        for (const QFileInfo& item : items) {
            const QString name = item.fileName();
            if (!isValidSoundFile(name)) {
                continue;
            }
            // The key ends at the first dot, so "bell.old.wav" becomes "bell". Files that share a
            // key replace each other in name order: with "bell.oga" and "bell.wav" the WAV stays,
            // being read last.
            const QString key = name.section(u'.', 0, 0);
            switch (soundKindOf(item.filePath())) {
            case soundFileKind::plain:
                set(key, std::make_shared<soundNXFile>(m_player, item.filePath()));
                break;
            case soundFileKind::movie:
                if (m_moviePlayer) {
                    set(key, std::make_shared<soundMovie>(item.filePath(), *m_moviePlayer));
                }
                break;
            case soundFileKind::none:
                break;
            }
        }
    });
}

void sounds::set(const QString& name, std::shared_ptr<eSound> sound) {
    // Both tables take the same folded key, which keeps count and keys in step. Setting "Bell" and
    // then "bell" leaves one sound, listed as "bell".
    m_sounds.insert(foldedKey(name), std::move(sound));
    m_names.insert(foldedKey(name), name);
}

std::shared_ptr<eSound> sounds::get(const QString& name) const {
    return m_sounds.value(foldedKey(name));
}

QStringList sounds::keys() const {
    // The order is the hash's own and may vary; fillSoundMenu sorts for that reason.
    return m_names.values();
}

void sounds::playNamedSound(const QString& name, qint32 volume) {
    reportFailures(QStringLiteral("playNamedSound"), [&] {
        if (volume <= 0) {
            return;
        }
        const std::shared_ptr<eSound> sound = get(name);
        if (!sound) {
            return;
        }
        // The volume goes first because play reads it when it starts the sound.
        sound->setVolume(volume);
        sound->play();
        if (m_mustReload) {
            // Only sounds that can load their file again are cleared. A plain soundNX given its
            // path at construction would stay silent afterwards, as its load does nothing.
            if (auto* file = dynamic_cast<soundNXFile*>(sound.get())) {
                file->clearSound(); // the play goes on; the next one opens the file again
            }
        }
    });
}

void sounds::fillSoundMenu(QComboBox& popup, const QString& name) const {
    reportFailures(QStringLiteral("fillSoundMenu"), [&] {
        QStringList names = keys();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        qsizetype selected = -1;
        for (const QString& key : names) {
            popup.addItem(key);
            if (textEquals(key, name)) {
                // The row is counted in the popup, not in names, because the popup may already
                // hold rows before these.
                selected = popup.count() - 1;
            }
        }
        if (selected >= 0) {
            popup.setCurrentIndex(int(selected));
        }
    });
}

void sounds::prefChanged(const QString& key, const Variant& newValue, const Variant&) {
    if (textEquals(key, QStringLiteral("reloadSounds"))) {
        // Takes effect from the next play: a file sound already opened plays once more as it is
        // and is forgotten after that.
        m_mustReload = newValue.toBoolean();
    }
}

} // namespace pax
