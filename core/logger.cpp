#include "core/logger.h"

#include "core/Clock.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "platform/SyslogSystemLog.h"

#include <exception>

namespace pax {

namespace {

const QLatin1Char kTab('\t');

// "short date TAB long time TAB" of the moment.
QString datePart(qint64 utcSeconds) {
    const QDateTime moment = dateUtilities::localMoment(utcSeconds);
    return dateUtilities::shortDate(moment) + kTab + dateUtilities::longTime(moment) + kTab;
}

QString withSource(const QString& dated, const QString& source, const QString& text) {
    QString line = dated;
    if (!source.isEmpty()) {
        line += source + kTab;
    }
    return line + text;
}

// The UTF-16 length of valid UTF-8: one unit a character, two for one outside the basic plane.
qint64 utf16Length(QByteArrayView utf8) {
    qint64 units = 0;
    for (const char byte : utf8) {
        const auto c = uchar(byte);
        units += (c & 0xC0) == 0x80 ? 0 : (c >= 0xF0 ? 2 : 1);
    }
    return units;
}

// Where the last characters of valid UTF-8 that make at most keep UTF-16 units begin; like
// logger::lastCharacters, a character outside the basic plane is never cut in two.
qsizetype tailStart(const QByteArray& utf8, qint64 keep) {
    qint64 units = 0;
    qsizetype at = utf8.size();
    while (at > 0) {
        qsizetype start = at - 1;
        while (start > 0 && (uchar(utf8[start]) & 0xC0) == 0x80) {
            --start;
        }
        const qint64 more = uchar(utf8[start]) >= 0xF0 ? 2 : 1;
        if (units + more > keep) {
            break;
        }
        units += more;
        at = start;
    }
    return at;
}

} // namespace

QString logger::lastCharacters(const QString& text, qsizetype count) {
    QString kept = text.right(count);
    if (!kept.isEmpty() && kept.front().isLowSurrogate()) {
        kept.remove(0, 1);
    }
    return kept;
}

void LogField::trimFront(qsizetype keep) {
    setText(logger::lastCharacters(text(), keep));
}

logger::logger(SystemLog* systemLog, const Clock* clock, std::shared_ptr<Files> files)
    : m_systemLog(systemLog), m_clock(clock ? clock : &SystemClock::instance()),
      m_files(files ? std::move(files) : defaultFiles()) {
    if (!m_systemLog) {
        m_ownSystemLog = std::make_unique<SyslogSystemLog>();
        m_systemLog = m_ownSystemLog.get();
    }
}

logger::~logger() = default;

QString logger::formatLine(qint64 utcSeconds, const QString& source, const QString& text) {
    return withSource(datePart(utcSeconds), source, text);
}

// Formatting the date takes longer than writing the line, and lines come in bursts.
QString logger::lineNow(const QString& source, const QString& text) {
    const qint64 now = m_clock->utcSeconds();
    if (now != m_datePartSecond || m_datePart.isEmpty()) {
        m_datePart = datePart(now);
        m_datePartSecond = now;
    }
    return withSource(m_datePart, source, text);
}

void logger::log(qint32 level, const QString& source, const QString& text) {
    try {
        if (!writes(level)) {
            return;
        }
        const bool toSystem = level == 8;
        const bool toField = level <= logLevel && myEditField;
        const QString line = lineNow(source, text);
        if (toSystem) {
            m_systemLog->write(line);
        }
        if (toField) {
            writeToField(line);
            if (!file.isEmpty()) {
                writeToFile(line);
            }
        }
    } catch (const std::exception& e) {
        betaStuff::betaException(e, QStringLiteral("logger.log"));
    }
}

void logger::writeToField(const QString& line) {
    if (myEditField->textLength() > fieldLimit) {
        myEditField->trimFront(fieldKeep);
    }
    myEditField->appendText(line + QLatin1Char('\r'));
}

Registration logger::attachEditField(LogField* field) {
    myEditField = field;
    const quint64 attachment = ++m_attachments;
    // Only the latest attachment detaches: an earlier one of the same field may go first.
    return m_liveness.make([this, field, attachment] {
        if (myEditField == field && m_attachments == attachment) {
            myEditField = nullptr;
        }
    });
}

// The file grows by appends. Its length in characters is known from the appends, so it is
// read only for a cut (every few thousand characters) or after something else changed it (the
// log window writes it back, a user removes it); bytes bound characters from above.
void logger::writeToFile(const QString& line) {
    const QString entry = line + QLatin1Char('\n');
    const QByteArray bytes = entry.toUtf8();
    if (m_fileState.path != file) {
        m_fileState = {file, -1, 0};
    }
    if (m_fileState.bytes >= 0 && m_fileState.characters > fileLimit) {
        rewriteFile(std::nullopt, bytes);
        return;
    }
    const std::optional<qint64> before = m_files->appendToFile(file, bytes, false);
    if (!before) {
        m_fileState.bytes = -1;
        if (!m_files->exists(file)) {
            rewriteFile(QByteArray(), bytes);
        }
        return; // cannot be written: skipped
    }
    if (*before != m_fileState.bytes) {
        m_fileState.characters = *before; // an upper bound until the file is read
    }
    m_fileState.bytes = *before + bytes.size();
    if (m_fileState.characters > fileLimit) {
        // Changed behind the logger's back: what was there before this entry decides.
        const std::optional<QByteArray> all = m_files->readFile(file);
        if (!all || !all->endsWith(bytes)) {
            m_fileState.bytes = -1;
            return;
        }
        rewriteFile(all->chopped(bytes.size()), bytes);
        return;
    }
    m_fileState.characters += entry.size();
}

// Writes the kept part of old (the file as read now when not given) and the entry in place of
// the file; old is cut to its last fileKeep characters when it is over fileLimit. The cut works
// on the bytes: a copy of the file as text costs more than the rest of a cut together.
void logger::rewriteFile(std::optional<QByteArray> old, const QByteArray& entry) {
    if (!old) {
        old = m_files->readFile(file);
        if (!old) {
            m_fileState.bytes = -1;
            return; // unreadable: keep its content and skip this entry
        }
    }
    if (!old->isValidUtf8()) {
        // What text reading makes of it: each bad byte one replacement character.
        old = QString::fromUtf8(*old).toUtf8();
    }
    qint64 characters = utf16Length(*old);
    if (characters > fileLimit) {
        const qsizetype cut = tailStart(*old, fileKeep);
        characters = utf16Length(QByteArrayView(*old).sliced(cut));
        old = old->sliced(cut);
    }
    const QByteArray bytes = *old + entry;
    // Through a temporary file, so a crash never leaves half a log; not synced: a log line lost
    // with the machine is no loss worth a wait per cut.
    if (m_files->replaceFileUnsynced(file, bytes, FileType::any())) {
        m_fileState.bytes = bytes.size();
        m_fileState.characters = characters + utf16Length(entry);
    } else {
        m_fileState.bytes = -1;
    }
}

} // namespace pax
