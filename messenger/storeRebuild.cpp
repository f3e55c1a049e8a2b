#include "messenger/storeRebuild.h"

#include "core/SerializableStuff.h"
#include "messenger/TQenvelope.h"
#include "messenger/windowRebuild.h"
#include "net/TQmessage.h"
#include "platform/Files.h"

#include <QDir>

namespace pax {

namespace {

// Whether the file's first CR LF-ended line holds an object of type T; the value goes with the
// call, so one readable file never vouches for the next.
template <class T>
bool readsBackAs(Files& files, const QString& path) {
    const std::optional<QByteArray> bytes = files.readFile(path);
    if (!bytes) {
        return false;
    }
    QString text = QString::fromUtf8(*bytes);
    Variant value;
    return SerializableStuff::unserializeFromString(text, value, false) > 0 &&
           value.objectAs<T>() != nullptr;
}

QString child(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

} // namespace

storeRebuild::storeRebuild(std::shared_ptr<Files> files, windowRebuild* notice)
    : m_files(std::move(files)), m_notice(notice) {}

void storeRebuild::run(const QString& dataFolder) {
    if (m_notice) {
        m_notice->Show();
    }
    m_rebuilt = child(dataFolder, QStringLiteral("Rebuilt Items"));
    m_envelopes = child(dataFolder, QStringLiteral("envelopes"));
    m_messages = child(dataFolder, QStringLiteral("messages"));
    struct Closer {
        windowRebuild* notice;
        ~Closer() {
            if (notice) {
                notice->Close();
            }
        }
    } closer{m_notice};
    m_files->makeFolder(m_rebuilt);
    envelopePass();
    messagePass();
}

// Backwards, as the folder lists its items, so what is removed does not shift what is to come.
void storeRebuild::envelopePass() {
    const QStringList names = m_files->list(m_envelopes);
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names.at(i);
        const QString envelope = child(m_envelopes, name);
        if (m_files->isFolder(envelope)) {
            // Not an envelope: no folder is deleted with what it holds.
        } else if (!m_files->exists(child(m_messages, name))) {
            m_files->remove(envelope);
        } else if (!readsBackAs<TQenvelope>(*m_files, envelope)) {
            m_files->remove(envelope);
            setAside(name);
        }
        stepDone();
    }
}

void storeRebuild::messagePass() {
    const QStringList names = m_files->list(m_messages);
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names.at(i);
        const QString envelope = child(m_envelopes, name);
        if (!m_files->exists(envelope)) {
            setAside(name);
        } else if (!readsBackAs<TQmessage>(*m_files, child(m_messages, name))) {
            m_files->remove(envelope);
            setAside(name);
        }
        stepDone();
    }
}

void storeRebuild::setAside(const QString& name) {
    QString target = child(m_rebuilt, name);
    for (int n = 2; m_files->exists(target); ++n) {
        target = child(m_rebuilt, name + u' ' + QString::number(n));
    }
    m_files->rename(child(m_messages, name), target);
}

void storeRebuild::stepDone() {
    if (m_notice) {
        m_notice->ProgressWheelRefresh();
    }
}

} // namespace pax
