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
    m_pass = Pass::Envelopes;
    m_names = m_files->list(m_envelopes);
    m_next = m_names.size() - 1;
    const auto next = [this] { return step(); };
    if (m_notice) {
        m_notice->runSteps(next);
    } else {
        while (next()) {
        }
    }
}

// Backwards, as the folder lists its items, so what is removed does not shift what is to come.
// The messages are listed once the envelopes are done with, so their pass sees its changes.
bool storeRebuild::step() {
    while (m_next < 0) {
        if (m_pass == Pass::Messages) {
            return false;
        }
        m_pass = Pass::Messages;
        m_names = m_files->list(m_messages);
        m_next = m_names.size() - 1;
    }
    const QString name = m_names.at(m_next--);
    if (m_pass == Pass::Envelopes) {
        checkEnvelope(name);
    } else {
        checkMessage(name);
    }
    stepDone();
    return true;
}

void storeRebuild::checkEnvelope(const QString& name) {
    const QString envelope = child(m_envelopes, name);
    if (m_files->isFolder(envelope)) {
        // Not an envelope: no folder is deleted with what it holds.
    } else if (!m_files->exists(child(m_messages, name))) {
        m_files->remove(envelope);
    } else if (!readsBackAs<TQenvelope>(*m_files, envelope)) {
        m_files->remove(envelope);
        setAside(name);
    }
}

void storeRebuild::checkMessage(const QString& name) {
    const QString envelope = child(m_envelopes, name);
    if (!m_files->exists(envelope)) {
        setAside(name);
    } else if (!readsBackAs<TQmessage>(*m_files, child(m_messages, name))) {
        m_files->remove(envelope);
        setAside(name);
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
