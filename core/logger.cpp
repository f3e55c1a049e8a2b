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
        const bool toSystem = level == 8;
        const bool toField = level <= logLevel && myEditField;
        if (!toSystem && !toField) {
            return;
        }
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
        rewriteFile(std::nullopt, entry);
        return;
    }
    const std::optional<qint64> before = m_files->appendToFile(file, bytes, false);
    if (!before) {
        m_fileState.bytes = -1;
        if (!m_files->exists(file)) {
            rewriteFile(QString(), entry);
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
        rewriteFile(QString::fromUtf8(all->chopped(bytes.size())), entry);
        return;
    }
    m_fileState.characters += entry.size();
}

// Writes the kept part of old (the file's text when not given, as read now) and the entry in
// place of the file; old is cut to its last fileKeep characters when it is over fileLimit.
void logger::rewriteFile(std::optional<QString> old, const QString& entry) {
    if (!old) {
        const std::optional<QByteArray> existing = m_files->readFile(file);
        if (!existing) {
            m_fileState.bytes = -1;
            return; // unreadable: keep its content and skip this entry
        }
        old = QString::fromUtf8(*existing);
    }
    if (old->size() > fileLimit) {
        old = lastCharacters(*old, fileKeep);
    }
    const QString text = *old + entry;
    const QByteArray bytes = text.toUtf8();
    // Through a temporary file, so a crash never leaves half a log; not synced: a log line lost
    // with the machine is no loss worth a wait per cut.
    if (m_files->replaceFileUnsynced(file, bytes, FileType::any())) {
        m_fileState.bytes = bytes.size();
        m_fileState.characters = text.size();
    } else {
        m_fileState.bytes = -1;
    }
}

} // namespace pax
