/*
 * Derives a subject from the start of a message's text, working on a copy from which a leading
 * "Subject:" has been cut.
 */
#include "messenger/TQenvelopeStuff.h"

#include "net/TQmessage.h"

namespace pax::TQenvelopeStuff {

namespace {

const QString kSubjectPrefix = QStringLiteral("Subject:");
constexpr qsizetype kSubjectWithoutLine = 127;

} // namespace

QString envelopeGetSubject(const TQmessage& message) {
    QString text = message.get(QStringLiteral("text")).toText();
    envelopeRemoveSubjectPrefix(text);
    const qsizetype lineEnd = text.indexOf(u'\r');
    // Zero is a leading CR and -1 no CR at all; both take the cut below. "Subject: Hi\rBody" gives
    // "Hi".
    if (lineEnd >= 1) {
        return text.first(lineEnd);
    }
    return text.left(kSubjectWithoutLine);
}

void envelopeRemoveSubjectPrefix(QString& text) {
    if (!text.startsWith(kSubjectPrefix, Qt::CaseInsensitive)) {
        return;
    }
    qsizetype start = kSubjectPrefix.size();
    while (start < text.size() && text.at(start) == u' ') {
        ++start;
    }
    text.remove(0, start);
}

} // namespace pax::TQenvelopeStuff
