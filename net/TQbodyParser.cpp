#include "net/TQbodyParser.h"

#include "core/CRLFstuff.h"
#include "core/TextCompare.h"
#include "net/TQmessage.h"
#include "net/attachmentsStuff.h"
#include "net/fileRef.h"

#include <QStringDecoder>

#include <algorithm>

namespace pax {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kBundleKey = QStringLiteral("encs");
// What a held pair costs beyond its bytes, so that many tiny pairs are bounded too.
constexpr qint64 kPairOverhead = 256;
// Taken bytes are let go once this many have piled up at the buffer's front.
constexpr qsizetype kReleaseAt = 64 * 1024;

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

// Texts travel as UTF-8: bytes that are not are refused rather than read with replacement
// characters, so what a peer sent is what every later reader sees. False for such bytes.
bool readUtf8(const QByteArray& bytes, QString& text) {
    // Keys and most values are ASCII, which is UTF-8 as it stands and needs no decoder.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; })) {
        text = QString::fromLatin1(bytes);
        return true;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

const QString kNotUtf8 = QStringLiteral("text not in UTF-8");

} // namespace

TQbodyParser::TQbodyParser(TQmessage& message, QString attachmentsFolder, const Clock& clock,
                           Limits limits, std::shared_ptr<Files> files)
    : m_message(message), m_attachmentsFolder(std::move(attachmentsFolder)), m_clock(clock),
      m_limits(limits), m_files(files ? std::move(files) : defaultFiles()) {}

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
        const bool endLine = m_key.isEmpty() && unit == ".";
        if (m_sendMode == Mode::Line && unit.size() > lineLimit() && !endLine) {
            fail(lineLimitReason());
            return Result::Failed;
        }
        const Step step = m_key.isEmpty() ? keyLine(unit) : valueUnit(std::move(unit));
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
        releaseTaken();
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
    releaseTaken();
    return true;
}

void TQbodyParser::releaseTaken() {
    // A large value is not held twice, in the buffer and as its unit, while it is decoded.
    if (m_at >= kReleaseAt) {
        m_buffer = m_buffer.sliced(m_at);
        m_scanned -= m_at;
        m_at = 0;
    }
}

TQbodyParser::Result TQbodyParser::waitForMore() {
    if (m_valStream) {
        return streamPartial() ? Result::NeedMore : Result::Failed;
    }
    // One byte more than the limit may be the CR of the line's end; the end line "." always fits.
    if (m_sendMode == Mode::Line && buffered() > qMax<qint64>(lineLimit(), 1) + 1) {
        fail(lineLimitReason());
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
    if (!readUtf8(dot < 0 ? unit : unit.first(dot), m_key)) {
        return fail(kNotUtf8);
    }
    const bool isBundle = textEquals(m_key, kBundleKey);
    m_sendMode = Mode::Line;
    if (dot >= 0) {
        qint64 length = 0;
        const qint64 limit = isBundle ? m_limits.maxBundle : qint64(m_limits.maxLine);
        if (!readLength(unit.sliced(dot + 1), length) || length > limit) {
            return fail(QStringLiteral("bad block length"));
        }
        if (!isBundle && 2 * length > memoryLeft()) {
            return fail(QStringLiteral("message too large"));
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
    const QString path =
        attachmentsStuff::TQNmakeAttachmentsFile(m_attachmentsFolder, m_clock, *m_files);
    std::unique_ptr<WritableFile> file = path.isEmpty() ? nullptr : m_files->createFile(path);
    if (!file) {
        return fail(QStringLiteral("unable to store attachment"));
    }
    m_valFile = path;
    m_valStream = std::move(file);
    m_streamed = 0;
    return Step::Next;
}

TQbodyParser::Step TQbodyParser::valueUnit(QByteArray&& unit) {
    if (m_valStream) {
        if (!writeToStream(unit)) {
            return fail(QStringLiteral("unable to store attachment"));
        }
    } else {
        m_value = std::move(unit);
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
        const bool empty = m_value.isEmpty();
        // The bytes go before their text is decoded: a large value is held once at a time.
        if (!readUtf8(std::exchange(m_value, QByteArray()), valueText)) {
            return fail(kNotUtf8);
        }
        m_memory += 2 * (m_key.size() + valueText.size()) + kPairOverhead;
        if (m_memory > m_limits.maxMessage) {
            return fail(QStringLiteral("message too large"));
        }
        // A typed value is never empty, so an empty counted one stands for the empty text.
        if (m_sendMode == Mode::Block && empty) {
            m_message.setEmptyReceived(m_key);
        } else {
            m_message.decodeAndSetReceived(m_key, valueText);
        }
    }
    if (m_pairHandler) {
        if (const QString refusal = m_pairHandler(m_pairsRead, m_key, valueText);
            !refusal.isEmpty()) {
            return fail(refusal);
        }
    }
    m_key.clear();
    m_value.clear();
    m_sendMode = Mode::Line;
    return Step::Next;
}

TQbodyParser::Step TQbodyParser::closeBundle() {
    if (!m_valStream->finish()) {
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
            fail(lineLimitReason());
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
    if (m_valStream) {
        return m_limits.maxBundle - m_streamed;
    }
    // The line's text will take two bytes a character.
    return qMin(qint64(m_limits.maxLine), memoryLeft() / 2);
}

QString TQbodyParser::lineLimitReason() const {
    return m_valStream || m_limits.maxLine <= memoryLeft() / 2
               ? QStringLiteral("line too long")
               : QStringLiteral("message too large");
}

qint64 TQbodyParser::memoryLeft() const {
    return qMax<qint64>(0, m_limits.maxMessage - m_memory - 2 * m_key.size() - kPairOverhead);
}

bool TQbodyParser::writeToStream(const QByteArray& bytes) {
    m_streamed += bytes.size();
    const QByteArray data = m_sendMode == Mode::Line ? CRLFstuff::CRLFdecoder(bytes) : bytes;
    return m_valStream->append(data);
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
    m_valFile.clear();
}

} // namespace pax
