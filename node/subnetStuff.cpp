#include "node/subnetStuff.h"

#include <QRegularExpression>

namespace pax::subnetStuff {

bool leadingGroupsAgree(const QString& mask, const QString& searched, const QString& compared) {
    const qsizetype zero = mask.indexOf(u'0');
    const qsizetype groups = zero < 0 ? 0 : zero / 4;
    const QRegularExpression pattern(QStringLiteral("(?:[0-9]*\\.){%1}").arg(groups));
    const QRegularExpressionMatch match = pattern.match(searched);
    return match.hasMatch() && compared.startsWith(match.captured(0));
}

} // namespace pax::subnetStuff
