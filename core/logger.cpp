#include "core/logger.h"

#include "core/Clock.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "platform/SyslogSystemLog.h"

#include <exception>

namespace pax {

namespace {

const QLatin1Char kTab('\t');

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
    const QDateTime moment = dateUtilities::localMoment(utcSeconds);
    QString line = dateUtilities::shortDate(moment) + kTab + dateUtilities::longTime(moment) + kTab;
    if (!source.isEmpty()) {
        line += source + kTab;
    }
    return line + text;
}

void logger::log(qint32 level, const QString& source, const QString& text) {
    try {
        const bool toSystem = level == 8;
        const bool toField = level <= logLevel && myEditField;
        if (!toSystem && !toField) {
            return;
        }
        const QString line = formatLine(m_clock->utcSeconds(), source, text);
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

void logger::writeToFile(const QString& line) {
    QString kept;
    if (m_files->exists(file)) {
        const std::optional<QByteArray> existing = m_files->readFile(file);
        if (!existing) {
            return; // unreadable: keep its content and skip this entry
        }
        kept = QString::fromUtf8(*existing);
        if (kept.size() > fileLimit) {
            kept = lastCharacters(kept, fileKeep);
        }
    }
    // Rewritten through a temporary file, so a crash or a full disk never leaves half a log.
    m_files->replaceFile(file, (kept + line + QLatin1Char('\n')).toUtf8(), FileType::any());
}

} // namespace pax
