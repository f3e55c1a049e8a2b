#pragma once

#include "core/Registration.h"
#include "platform/Files.h"
#include "platform/SystemLog.h"

#include <QString>

#include <memory>
#include <optional>

namespace pax {

class Clock;

// The on-screen log (the log window's text field). The logger only appends and trims it.
class LogField {
public:
    virtual ~LogField() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Puts the insertion point at the end and inserts the text there.
    virtual void appendText(const QString& text) = 0;
    // The number of characters of text(). A field that can count without copying its text
    // overrides this and trimFront, so a long log costs no whole copy per line.
    virtual qsizetype textLength() const { return text().size(); }
    // Keeps only the last keep characters, without a lone half of a surrogate pair at the cut.
    virtual void trimFront(qsizetype keep);
};

// The program's one log. The owner sets the three public fields (the field best through
// attachEditField); see log() for what is written where. The system log and the clock must
// outlive the logger, the field too unless it is detached first.
class logger {
public:
    // systemLog, clock and files may be null: then syslog(3), the system clock and the real
    // file system are used.
    explicit logger(SystemLog* systemLog = nullptr, const Clock* clock = nullptr,
                    std::shared_ptr<Files> files = nullptr);
    ~logger();
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

    qint32 logLevel = -1;            // highest entry level written to the field and the file
    LogField* myEditField = nullptr; // while null, nothing reaches the field or the file
    QString file;                    // path of the log file; empty: only the field is written

    // Makes field the on-screen log until the result goes or another attachment follows.
    [[nodiscard]] Registration attachEditField(LogField* field);

    // Writes "short date TAB long time TAB [source TAB] text". Level 8 always goes to the system
    // log; field and file get entries whose level is at most logLevel. A log file that cannot be
    // read or written is skipped for that entry; any other failure is reported as "logger.log".
    void log(qint32 level, const QString& source, const QString& text);
    // Whether log() would write an entry of this level anywhere: callers on busy paths skip
    // building the text of one that would not.
    bool writes(qint32 level) const { return level == 8 || (level <= logLevel && myEditField); }

    // The last count characters of text, without a lone half of a surrogate pair at the cut.
    static QString lastCharacters(const QString& text, qsizetype count);

    // The line as log() builds it, for the given UTC seconds.
    static QString formatLine(qint64 utcSeconds, const QString& source, const QString& text);

    // The field keeps at most this many characters before a line is added, cut to the last
    // fieldKeep; the file likewise with fileLimit and fileKeep.
    static constexpr qsizetype fieldLimit = 32000;
    static constexpr qsizetype fieldKeep = 31000;
    static constexpr qsizetype fileLimit = 50000;
    static constexpr qsizetype fileKeep = 45000;

private:
    void writeToField(const QString& line);
    QString lineNow(const QString& source, const QString& text);
    void writeToFile(const QString& line);
    void rewriteFile(std::optional<QByteArray> old, const QByteArray& entry);

    // The log file as the logger last left it: bytes -1 when not known.
    struct FileState {
        QString path;
        qint64 bytes = -1;
        qint64 characters = 0;
    };
    FileState m_fileState;
    qint64 m_datePartSecond = 0; // the moment m_datePart shows
    QString m_datePart;

    std::unique_ptr<SystemLog> m_ownSystemLog; // the syslog default, when none was given
    SystemLog* m_systemLog;
    const Clock* m_clock;
    std::shared_ptr<Files> m_files;
    quint64 m_attachments = 0; // counts attachEditField calls
    RegistryLiveness m_liveness;
};

} // namespace pax
