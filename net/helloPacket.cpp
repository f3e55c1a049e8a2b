/*
 * Joins the local node's four fields into CR LF lines for sending, or splits a peer's text into
 * the same fields. Parsing fills the fields only after the line count and the name have passed, so
 * a refused packet keeps its raw text but has empty fields and stays invalid.
 */
#include "net/helloPacket.h"

#include "core/plainName.h"
#include "net/TQnodeServices.h"
#include "net/TQstuff.h"

#include <QStringList>

namespace pax {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
constexpr qsizetype kLines = 4;

// The first lines of text, split at CR LF; a final CR LF adds no empty line.
QStringList firstLines(const QString& text) {
    QStringList lines;
    qsizetype at = 0;
    while (lines.size() < kLines && at < text.size()) {
        const qsizetype end = text.indexOf(kLineEnd, at);
        // A last line without CR LF still counts, so "a", CR LF, "b" gives two lines.
        if (end < 0) {
            lines.append(text.sliced(at));
            break;
        }
        lines.append(text.sliced(at, end - at));
        at = end + kLineEnd.size();
    }
    return lines;
}

} // namespace

helloPacket::helloPacket(const TQnodeServices& node)
    : m_packet(node.myname() + kLineEnd + TQNplatform() + kLineEnd + node.version() + kLineEnd +
               node.myFlags() + kLineEnd) {}

helloPacket::helloPacket(const QString& text) : m_packet(text) {
    const QStringList lines = firstLines(text);
    if (lines.size() < kLines) {
        return;
    }
    if (!isPlainName(lines[0])) {
        TQNlogRefusedName(QStringLiteral("helloPacket"), lines[0]);
        return;
    }
    m_name = lines[0];
    m_platform = lines[1];
    m_version = lines[2];
    m_flags = lines[3];
    m_isValid = true;
}

} // namespace pax
