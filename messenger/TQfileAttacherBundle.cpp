/*
 * Writes the attached files one after another into a single bundle file and records in a catalog
 * where each one lies. bundleAttachments builds the catalog, checks the sizes, decides on
 * compression and calls writeAttachmentsToBundle, which creates the file; writeEntries then sends
 * each file through encodeFile and enters its encoding, offset and length. The catalog keys carry
 * an entry's index in m_attachments, so that list must stay unchanged until the last write. A
 * cancel or a bundle that grows too large removes the file and gives an empty result.
 */
#include "messenger/TQfileAttacher.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/betaStuff.h"
#include "core/reportFailures.h"
#include "core/stringUtilities.h"
#include "messenger/attacherProgressClient.h"
#include "messenger/attachmentStream.h"
#include "messenger/attachmentsCatalog.h"
#include "messenger/copyStreamData.h"
#include "net/TQtransferProgress.h"
#include "net/attachmentsStuff.h"
#include "net/fileRef.h"
#include "platform/Files.h"
#include "platform/PluginInstance.h"
#include "platform/macfile/MacFiles.h"

#include <QFile>
#include <QFileInfo>

namespace pax {
namespace {

const QString missingAlert =
    QStringLiteral("A file was unable to be found during the attachment process!");
const QString tooLargeAlert =
    QStringLiteral("The attachments are too large: every file and the whole bundle must stay "
                   "below 2 GB.");
constexpr qint32 macBinaryChunk = 2048;

// Thrown when the bundle being written would pass the size limit; it is abandoned like a cancel.
class bundleTooLarge : public std::runtime_error {
public:
    bundleTooLarge() : std::runtime_error("the bundle passes 2^31 bytes") {}
};

bool isExistingFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

quint32 osType(const char* code) {
    return osTypeFromBytes(code);
}

} // namespace

TQattachments TQfileAttacher::bundleAttachments(const QString& folder, bool compress,
                                                const QString& kind) {
    // Left before the progress client is told of a start, so no finish is owed. An invisible file
    // attached alone counts 0 and ends here.
    if (getCount() < 1) {
        return {};
    }
    if (m_progress) {
        m_progress->attacherProgressClientStarting(QStringLiteral("Attaching Files"));
    }
    TQattachments result;
    const auto catalog = makeAttachmentsCatalog();
    // A null catalog means that building it failed; it ends in the same alert as a missing file.
    if (!catalog || catalog->missingFile) {
        alert(missingAlert);
    } else if (!fitsTheLimit()) {
        alert(tooLargeAlert);
    } else {
        result =
            reportFailures(QStringLiteral("TQattacher.bundleAttachments"), TQattachments(), [&] {
                const bool compressed = compress && shouldCompress();
                if (compressed) {
                    catalog->catalog.set(QStringLiteral("compressed"), QStringLiteral("1"));
                }
                const QString bundle = attachmentsStuff::TQNmakeAttachmentsFile(
                    folder, m_context.clock ? *m_context.clock : SystemClock::instance(),
                    *defaultFiles());
                return writeAttachmentsToBundle(bundle, catalog, kind, compressed);
            });
    }
    if (m_progress) {
        m_progress->attacherProgressClientFinished();
    }
    return result;
}

std::shared_ptr<attachmentsCatalog> TQfileAttacher::makeAttachmentsCatalog() {
    return reportFailures(QStringLiteral("TQattacher.makeAttachmentsCatalog"),
                          std::shared_ptr<attachmentsCatalog>(), [&] {
                              auto catalog = std::make_shared<attachmentsCatalog>();
                              catalog->buildFromDictionary(m_attachments, m_attachmentFolderIDs,
                                                           *m_context.macFiles, m_context.icons);
                              return catalog;
                          });
}

// Each file and the sum of all must stay below 2^31 bytes, the catalog's number range. MacBinary
// adds a little per file, which the writing checks again.
bool TQfileAttacher::fitsTheLimit() {
    for (const QString& path : m_attachments) {
        if (isExistingFile(path) && QFileInfo(path).size() >= sizeLimit) {
            return false;
        }
    }
    // Summed in 64 bits: two files of 1.5 GB each pass the test above but come to 3 GB here.
    return existingFilesLength() < sizeLimit;
}

bool TQfileAttacher::isArchive(const QString& file) {
    MacFileInfo info;
    m_context.macFiles->readInfo(file, &info);
    // Either creator is enough, whatever the name. Otherwise the last extension decides:
    // "a.tar.gz" is an archive by its "gz", "a.tar" is not.
    if (info.finder.creator == osType("SIT!") || info.finder.creator == osType("VIS3")) {
        return true;
    }
    static const QStringList extensions{"sit", "zip", "z", "gz", "cpt", "taz", "tgz", "sea"};
    const QString name = QFileInfo(file).fileName();
    const qsizetype stop = name.lastIndexOf(u'.');
    return stop >= 0 && extensions.contains(name.mid(stop + 1).toLower());
}

bool TQfileAttacher::shouldCompress() {
    return reportFailures(QStringLiteral("TQattacher.shouldCompress"), false, [&] {
        qint64 archiveBytes = 0;
        qint64 otherBytes = 0;
        for (const QString& path : m_attachments) {
            if (isExistingFile(path)) {
                (isArchive(path) ? archiveBytes : otherBytes) += QFileInfo(path).size();
            }
        }
        // With 300000 other bytes, 500000 bytes of archives still allow compression (250000 <
        // 300000), while 600000 do not (300000 is not below 300000).
        return otherBytes > 250000 && double(archiveBytes) / 2 < double(otherBytes);
    });
}

qint64 TQfileAttacher::existingFilesLength() const {
    qint64 total = 0;
    for (const QString& path : m_attachments) {
        if (isExistingFile(path)) {
            total += QFileInfo(path).size();
        }
    }
    return total;
}

// Throws when the file cannot be created or the writing fails, inside the reportFailures of
// bundleAttachments; a cancel or the size limit returns an empty result instead.
TQattachments
TQfileAttacher::writeAttachmentsToBundle(const QString& bundle,
                                         const std::shared_ptr<attachmentsCatalog>& catalog,
                                         const QString& encoding, bool compress) {
    attachmentStream stream(bundle, compress, true);
    if (!stream.isOpen()) {
        throw IOException("the bundle file could not be created");
    }
    QString shownCaption;
    if (transferProgress) {
        const Clock& clock = m_context.clock ? *m_context.clock : SystemClock::instance();
        progressID = stringUtilities::integerToString(qint32(clock.ticks()));
        transferProgress->addItem(progressID, existingFilesLength(), 0);
        shownCaption = transferProgress->getCaption();
    }
    // writeEntries overwrites the caption for each file, so every way out of the try below puts
    // back the one read above and takes the item off.
    const auto giveBackProgress = [&] {
        if (transferProgress) {
            transferProgress->removeItem(progressID);
            transferProgress->setCaption(shownCaption);
        }
    };
    try {
        writeEntries(stream, *catalog, encoding);
        giveBackProgress();
        stream.close();
    } catch (const userCancelException&) {
        giveBackProgress();
        stream.close();
        QFile::remove(bundle);
        return {};
    } catch (const bundleTooLarge&) {
        giveBackProgress();
        stream.close();
        QFile::remove(bundle);
        // fitsTheLimit passed this bundle by the file sizes before writing; what MacBinary adds
        // can still carry it over.
        alert(tooLargeAlert);
        return {};
    } catch (...) {
        giveBackProgress();
        QFile::remove(bundle);
        throw;
    }
    return {std::make_shared<fileRef>(bundle), catalog};
}

void TQfileAttacher::writeEntries(attachmentStream& stream, attachmentsCatalog& catalog,
                                  const QString& encoding) {
    const QString pattern =
        stream.compression ? QStringLiteral("Compressing: $1") : QStringLiteral("Attaching: $1");
    qint64 offset = 0;
    for (qsizetype i = 0; i < m_attachments.size(); ++i) {
        const QString& path = m_attachments[i];
        // Folders put no bytes in the bundle and get no keys here, yet i still counts them, so the
        // numbers in the keys can have gaps.
        if (!isExistingFile(path)) {
            continue;
        }
        const QFileInfo info(path);
        const QString caption = QString(pattern).replace(QStringLiteral("$1"), info.fileName());
        if (m_progress) {
            m_progress->attacherProgressClientItem(caption);
            m_progress->attacherProgressClientItemLength(qint32(info.size()));
        }
        if (transferProgress) {
            transferProgress->setCaption(caption);
        }
        qint64 length = 0;
        QString used = encoding;
        encodeFile(path, stream, length, used);
        const QString entry = QString::number(i);
        catalog.catalog.set(QStringLiteral("encoding") + entry, used);
        // Files of 100 and 40 bytes at indexes 1 and 3, written plain and uncompressed, give
        // offset1 0, bundle_len1 100, offset3 100 and bundle_len3 40. The casts lose nothing, as
        // encodeFile throws once the stream reaches 2^31.
        catalog.catalog.set(QStringLiteral("offset") + entry,
                            stringUtilities::integerToString(qint32(offset)));
        catalog.catalog.set(QStringLiteral("bundle_len") + entry,
                            stringUtilities::integerToString(qint32(length)));
        offset += length;
    }
}

void TQfileAttacher::encodeFile(const QString& file, attachmentStream& stream, qint64& length,
                                QString& encoding) {
    const qint64 start = stream.getPosition();
    try {
        // Without a codec, "macbin" falls back to the plain copy, and the caller learns of it
        // through encoding.
        if (encoding == u"macbin" && m_context.macBinaryCodec) {
            encodeMacBinary(file, stream);
        } else {
            encoding = QStringLiteral("none");
            QFile data(file);
            if (data.open(QIODevice::ReadOnly)) {
                attachmentsStuff::copyStreamData(data, stream, data.size(), progressID,
                                                 transferProgress);
            }
        }
    } catch (const bundleTooLarge&) {
        // It derives from std::exception, so the handler below would take it for one file's
        // failure and the writing would go on past the limit.
        throw;
    } catch (const std::exception& failure) {
        // The failure is reported here instead of leaving writeEntries, so the files after this
        // one can still be written.
        betaStuff::betaException(failure, QStringLiteral("TQattacher.encodeFile"));
    }
    // Measured on the stream, not taken from the file's size, so MacBinary's additions or a copy
    // cut short are counted and the next offset stays right.
    length = stream.getPosition() - start;
    if (stream.getPosition() >= sizeLimit) {
        throw bundleTooLarge();
    }
}

void TQfileAttacher::encodeMacBinary(const QString& file, attachmentStream& stream) {
    PluginInstance codec(m_context.macBinaryCodec);
    // The codec is driven by the text of its method declarations: first the constructor with the
    // file, then EOF and Encode in turn, and Close at the end.
    codec.call(QStringLiteral("Constructor(source as FolderItem)"),
               {PluginValue::folderItem(file)});
    const QString endText = QStringLiteral("EOF() as Boolean");
    const QString encodeText = QStringLiteral("Encode(count as Integer) as String");
    while (!codec.call(endText).toBoolean()) {
        const QByteArray chunk =
            codec.call(encodeText, {PluginValue::integer(macBinaryChunk)}).toBytes();
        if (chunk.isEmpty()) {
            break; // a codec that fails before its end gives nothing more
        }
        stream.write(chunk);
        if (transferProgress) {
            transferProgress->increaseSent(progressID, chunk.size());
        }
        // Tested after each chunk, so an oversized file stops soon after the limit; encodeFile
        // would notice only at its end.
        if (stream.getPosition() >= sizeLimit) {
            throw bundleTooLarge();
        }
    }
    codec.call(QStringLiteral("Close()"));
}

} // namespace pax
