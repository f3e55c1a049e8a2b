#pragma once

#include "platform/Files.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <limits>
#include <memory>

namespace pax {

class Clock;
class TQmessage;

// The sizes a received message body may reach. Held text counts as the memory it takes (two bytes
// a character), the line being read included, so a parser holds at most about
// maxMessage + 2 * maxLine bytes at its peak.
struct TQbodyLimits {
    qsizetype maxLine = 4 * 1024 * 1024;                   // a line, or a counted value in memory
    qint64 maxMessage = 16 * 1024 * 1024;                  // the pairs held in memory, together
    qint64 maxBundle = std::numeric_limits<qint32>::max(); // an attachment bundle's bytes
};

// Reads a message body (key and value lines, byte-counted values, the "." line) from plain bytes
// fed in any pieces, into a message. An "encs" value (an attachment bundle) is streamed into a new
// file of the attachments folder, through files, as it arrives; every other value is held in
// memory, within the limits, until it is complete. A bundle whose pair never completes, or that
// could not be stored whole, is deleted. The message and the clock must outlive the parser.
class TQbodyParser {
public:
    using Limits = TQbodyLimits;
    enum class Result { NeedMore, End, Failed };
    // Told of each completed pair, numbered from 1, with its value as text ("" for a bundle).
    // "" goes on; any other text refuses the message with it.
    using PairHandler =
        std::function<QString(qint32 number, const QString& key, const QString& value)>;
    // Asked before a bundle is stored: "" allows it, any other text refuses the message with it.
    using BundleCheck = std::function<QString()>;

    TQbodyParser(TQmessage& message, QString attachmentsFolder, const Clock& clock,
                 Limits limits = TQbodyLimits(), std::shared_ptr<Files> files = defaultFiles());
    ~TQbodyParser();
    TQbodyParser(const TQbodyParser&) = delete;
    TQbodyParser& operator=(const TQbodyParser&) = delete;

    void setPairHandler(PairHandler handler) { m_pairHandler = std::move(handler); }
    // Tighter limits from now on (a connection that may only ping).
    void setLimits(const Limits& limits) { m_limits = limits; }
    void setBundleCheck(BundleCheck check) { m_bundleCheck = std::move(check); }

    // Bytes after the end or a failure are ignored.
    void append(const QByteArray& bytes);
    // Parses what it can. End once the "." line was read; Failed with the reason to refuse the
    // message in error(), and every later call fails again.
    Result parse();

    const QString& error() const { return m_error; }
    qint32 pairsRead() const { return m_pairsRead; }
    // Bytes held and not parsed yet.
    qsizetype buffered() const { return m_buffer.size() - m_at; }

private:
    enum class Mode { Line, Block };
    enum class Step { Next, End, Failed };

    bool takeUnit(QByteArray& unit);
    void releaseTaken();
    Result waitForMore();
    Step keyLine(const QByteArray& unit);
    Step openBundle();
    Step valueUnit(QByteArray&& unit);
    Step pairDone();
    Step closeBundle();
    bool streamPartial();
    // Bytes the line being read may still take, and why it may take no more.
    qint64 lineLimit() const;
    QString lineLimitReason() const;
    // Bytes of memory held pairs may still take.
    qint64 memoryLeft() const;
    bool writeToStream(const QByteArray& bytes);
    Step fail(const QString& reason);
    void dropBundle();

    TQmessage& m_message;
    QString m_attachmentsFolder;
    const Clock& m_clock;
    Limits m_limits;
    PairHandler m_pairHandler;
    BundleCheck m_bundleCheck;

    QByteArray m_buffer;
    qsizetype m_at = 0;      // bytes of m_buffer already taken
    qsizetype m_scanned = 0; // m_buffer holds no CR LF that starts before this
    Mode m_sendMode = Mode::Line;
    qint64 m_lengthOfBlock = 0;
    QString m_key; // empty while a key is expected
    QByteArray m_value;
    std::shared_ptr<Files> m_files;
    std::unique_ptr<WritableFile> m_valStream; // removes the file unless it was finished
    QString m_valFile;                         // the bundle's path, for its fileRef
    qint64 m_streamed = 0;
    qint32 m_pairsRead = 0;
    qint64 m_memory = 0;
    bool m_ended = false;
    QString m_error;
};

} // namespace pax
