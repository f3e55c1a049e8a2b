#include "storage/fileHash.h"

#include "core/Exceptions.h"
#include "core/hashStuff.h"
#include "core/logger.h"
#include "platform/StringCipher.h"
#include "storage/FileTypes.h"

#include <QFileInfo>

namespace pax {

fileHash::fileHash(const QString& file, const QString& fileType) {
    bindFile(file, fileType);
}

void fileHash::bindFile(const QString& file, const QString& fileType) {
    m_file = file;
    m_fileType = fileType;
}

void fileHash::setFiles(std::shared_ptr<Files> files) {
    m_files = files ? std::move(files) : defaultFiles();
}

void fileHash::set(const QString& key, const Variant& value) {
    if (m_amSaving) {
        m_commandQueue.push_back({Verb::Set, key, value});
    } else {
        aHash::set(key, value);
    }
}

void fileHash::deleteKey(const QString& key) {
    if (m_amSaving) {
        m_commandQueue.push_back({Verb::Delete, key, Variant()});
    } else {
        aHash::deleteKey(key);
    }
}

void fileHash::clear() {
    if (m_amSaving) {
        // What was queued before no longer matters.
        m_commandQueue.clear();
        m_commandQueue.push_back({Verb::Clear, QString(), Variant()});
    } else {
        aHash::clear();
    }
}

void fileHash::doQueue() {
    while (!m_commandQueue.empty()) {
        const QueuedChange change = std::move(m_commandQueue.front());
        m_commandQueue.pop_front();
        switch (change.verb) {
        case Verb::Set:
            aHash::set(change.key, change.value);
            break;
        case Verb::Delete:
            aHash::deleteKey(change.key);
            break;
        case Verb::Clear:
            aHash::clear();
            break;
        }
    }
}

bool fileHash::save() {
    return runSaveCycle([](const QByteArray& plain) { return plain; });
}

bool fileHash::saveEncrypted() {
    return runSaveCycle([this](const QByteArray& plain) {
        return StringCipher::Encrypt(plain, m_cipherPassword, 0);
    });
}

bool fileHash::runSaveCycle(const Encoder& encode) {
    requireFile();
    if (m_amSaving) {
        m_needSave = true;
        return true;
    }
    m_amSaving = true;
    bool written = false;
    try {
        do {
            m_needSave = false;
            written = writeTable(encode);
            doQueue();
        } while (m_needSave);
    } catch (...) {
        // The save ends here; the changes that arrived meanwhile still reach the table.
        m_amSaving = false;
        m_needSave = false;
        doQueue();
        throw;
    }
    m_amSaving = false;
    return written;
}

bool fileHash::writeTable(const Encoder& encode) {
    const QByteArray bytes = encode(hashStuff::serializeHash(*this).toUtf8());
    if (m_files->replaceFile(m_file, bytes, FileTypes::byName(m_fileType))) {
        return true;
    }
    if (m_log) {
        m_log->log(3, QStringLiteral("fileHash"),
                   QStringLiteral("could not write ") + QFileInfo(m_file).fileName());
    }
    return false;
}

bool fileHash::load() {
    removeStaleTemporaries();
    QByteArray bytes;
    if (!readFile(bytes)) {
        return false;
    }
    hashStuff::unserializeHash(*this, QString::fromUtf8(bytes));
    return true;
}

bool fileHash::loadEncrypted() {
    removeStaleTemporaries();
    QByteArray bytes;
    if (!readFile(bytes)) {
        return false;
    }
    bool deciphered = false;
    const QByteArray plain = StringCipher::Decrypt(bytes, m_cipherPassword, 0, &deciphered);
    if (!deciphered) {
        return false;
    }
    hashStuff::unserializeHash(*this, QString::fromUtf8(plain));
    return true;
}

void fileHash::removeStaleTemporaries() const {
    if (!m_file.isEmpty()) {
        m_files->removeStaleTemporaries(QFileInfo(m_file).absolutePath());
    }
}

bool fileHash::readFile(QByteArray& bytes) const {
    requireFile();
    std::optional<QByteArray> content = m_files->readFile(m_file);
    if (!content) {
        return false;
    }
    bytes = std::move(*content);
    return true;
}

void fileHash::requireFile() const {
    if (m_file.isEmpty()) {
        throw NilObjectException("fileHash: the store has no file");
    }
}

} // namespace pax
