#include "net/TQbodyParser.h"

#include "core/CRLFstuff.h"
#include "core/TextCompare.h"
#include "net/TQmessage.h"
#include "net/attachmentsStuff.h"
#include "net/fileRef.h"

namespace pax {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kBundleKey = QStringLiteral("encs");
// What a held pair costs beyond its bytes, so that many tiny pairs are bounded too.
constexpr qint64 kPairOverhead = 256;

// The number at the start of text: an optional sign, then decimal digits; 0 without digits.
// False for a negative number or one too large to hold.
bool readLength(const QByteArray& text, qint64& length) {
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text.front() == '-';
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        ++at;
    }
    length = 0;
    for (; at < text.size() && text.at(at) >= '0' && text.at(at) <= '9'; ++at) {
        if (length > (std::numeric_limits<qint64>::max() - 9) / 10) {
            return false;
        }
        length = length * 10 + (text.at(at) - '0');
    }
    return !negative || length == 0;
}

// The length of the start of bytes[from...] that can be decoded on its own: it never ends inside
// a backslash escape, nor on a CR that may begin the line's CR LF.
qsizetype decodablePrefix(const QByteArray& bytes, qsizetype from) {
    qsizetype end = bytes.size();
    if (end > from && bytes.at(end - 1) == '\r') {
        --end;
    }
    qsizetype at = from;
    while (at < end) {
        if (bytes.at(at) != '\\') {
            ++at;
        } else if (at + 1 < end) {
            at += 2;
        } else {
            break;
        }
    }
    return at - from;
}

} // namespace

TQbodyParser::TQbodyParser(TQmessage& message, QString attachmentsFolder, const Clock& clock,
                           Limits limits)
    : m_message(message), m_attachmentsFolder(std::move(attachmentsFolder)), m_clock(clock),
      m_limits(limits) {}

TQbodyParser::~TQbodyParser() {
    dropBundle();
}

void TQbodyParser::append(const QByteArray& bytes) {
    if (m_ended || !m_error.isEmpty()) {
        return;
    }
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_scanned = qMax<qsizetype>(0, m_scanned - m_at);
        m_at = 0;
    }
    m_buffer += bytes;
}

TQbodyParser::Result TQbodyParser::parse() {
    if (!m_error.isEmpty()) {
        return Result::Failed;
    }
    while (!m_ended) {
        QByteArray unit;
        if (!takeUnit(unit)) {
            return waitForMore();
        }
        // Bounded whether a line arrives whole or in pieces.
        if (m_sendMode == Mode::Line && unit.size() > lineLimit()) {
            fail(QStringLiteral("line too long"));
            return Result::Failed;
        }
        const Step step = m_key.isEmpty() ? keyLine(unit) : valueUnit(unit);
        if (step == Step::Failed) {
            return Result::Failed;
        }
    }
    return Result::End;
}

bool TQbodyParser::takeUnit(QByteArray& unit) {
    if (m_sendMode == Mode::Block) {
        if (buffered() < m_lengthOfBlock) {
            return false;
        }
        unit = m_buffer.sliced(m_at, m_lengthOfBlock);
        m_at += m_lengthOfBlock;
        m_scanned = m_at;
        return true;
    }
    // A long line arriving in small pieces is not searched again from its start each time.
    const qsizetype end = m_buffer.indexOf(kLineEnd, qMax(m_at, m_scanned - 1));
    if (end < 0) {
        m_scanned = m_buffer.size();
        return false;
    }
    unit = m_buffer.sliced(m_at, end - m_at);
    m_at = end + kLineEnd.size();
    m_scanned = m_at;
    return true;
}

TQbodyParser::Result TQbodyParser::waitForMore() {
    if (m_valStream) {
        return streamPartial() ? Result::NeedMore : Result::Failed;
    }
    // One byte more than the limit may be the CR of the line's end.
    if (m_sendMode == Mode::Line && buffered() > lineLimit() + 1) {
        fail(QStringLiteral("line too long"));
        return Result::Failed;
    }
    return Result::NeedMore;
}

TQbodyParser::Step TQbodyParser::keyLine(const QByteArray& unit) {
    if (unit == ".") {
        m_ended = true;
        return Step::End;
    }
    const qsizetype dot = unit.indexOf('.');
    m_key = QString::fromUtf8(dot < 0 ? unit : unit.first(dot));
    const bool isBundle = textEquals(m_key, kBundleKey);
    m_sendMode = Mode::Line;
    if (dot >= 0) {
        qint64 length = 0;
        const qint64 limit = isBundle ? m_limits.maxBundle : qint64(m_limits.maxLine);
        if (!readLength(unit.sliced(dot + 1), length) || length > limit) {
            return fail(QStringLiteral("bad block length"));
        }
        m_lengthOfBlock = length;
        m_sendMode = Mode::Block;
    }
    return isBundle ? openBundle() : Step::Next;
}

TQbodyParser::Step TQbodyParser::openBundle() {
    if (m_bundleCheck) {
        const QString refusal = m_bundleCheck();
        if (!refusal.isEmpty()) {
            return fail(refusal);
        }
    }
    const QString path = attachmentsStuff::TQNmakeAttachmentsFile(m_attachmentsFolder, m_clock);
    auto file = std::make_unique<QFile>(path);
    if (path.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return fail(QStringLiteral("unable to store attachment"));
    }
    m_valFile = path;
    m_valStream = std::move(file);
    m_streamed = 0;
    return Step::Next;
}

TQbodyParser::Step TQbodyParser::valueUnit(const QByteArray& unit) {
    if (m_valStream) {
        if (!writeToStream(unit)) {
            return fail(QStringLiteral("unable to store attachment"));
        }
    } else {
        m_value = unit;
    }
    return pairDone();
}

TQbodyParser::Step TQbodyParser::pairDone() {
    ++m_pairsRead;
    QString valueText;
    if (m_valStream) {
        if (closeBundle() == Step::Failed) {
            return Step::Failed;
        }
    } else {
        m_memory += m_key.size() + m_value.size() + kPairOverhead;
        if (m_memory > m_limits.maxMessage) {
            return fail(QStringLiteral("message too large"));
        }
        valueText = QString::fromUtf8(m_value);
        m_message.decodeAndSetReceived(m_key, valueText);
    }
    if (m_pairHandler) {
        m_pairHandler(m_pairsRead, m_key, valueText);
    }
    m_key.clear();
    m_value.clear();
    m_sendMode = Mode::Line;
    return Step::Next;
}

TQbodyParser::Step TQbodyParser::closeBundle() {
    if (!m_valStream->flush()) {
        return fail(QStringLiteral("unable to store attachment"));
    }
    m_valStream.reset();
    // The message keeps one bundle; an earlier one of the same message would be left to nobody.
    if (const auto earlier = m_message.get(kBundleKey).objectAs<fileRef>()) {
        earlier->remove();
    }
    m_message.set(kBundleKey, std::make_shared<fileRef>(std::exchange(m_valFile, QString())));
    return Step::Next;
}

bool TQbodyParser::streamPartial() {
    qsizetype length = buffered();
    if (m_sendMode == Mode::Line) {
        length = decodablePrefix(m_buffer, m_at);
        if (length > lineLimit()) {
            fail(QStringLiteral("line too long"));
            return false;
        }
    }
    if (!writeToStream(m_buffer.sliced(m_at, length))) {
        fail(QStringLiteral("unable to store attachment"));
        return false;
    }
    if (m_sendMode == Mode::Block) {
        m_lengthOfBlock -= length;
    }
    m_at += length;
    m_scanned = m_at;
    return true;
}

qint64 TQbodyParser::lineLimit() const {
    return m_valStream ? m_limits.maxBundle - m_streamed : qint64(m_limits.maxLine);
}

bool TQbodyParser::writeToStream(const QByteArray& bytes) {
    m_streamed += bytes.size();
    const QByteArray data = m_sendMode == Mode::Line ? CRLFstuff::CRLFdecoder(bytes) : bytes;
    return data.isEmpty() || m_valStream->write(data) == data.size();
}

TQbodyParser::Step TQbodyParser::fail(const QString& reason) {
    m_error = reason;
    m_buffer.clear();
    m_at = 0;
    m_scanned = 0;
    dropBundle();
    return Step::Failed;
}

void TQbodyParser::dropBundle() {
    m_valStream.reset();
    if (!m_valFile.isEmpty()) {
        QFile::remove(std::exchange(m_valFile, QString()));
    }
}

} // namespace pax
