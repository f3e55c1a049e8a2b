#include "node/destinationData.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pax {
namespace {

QStringList entriesOf(const destinationData& data) {
    QStringList entries;
    data.forEach([&entries](QStringView key, QStringView value) {
        entries.append(key.toString() + u'=' + value.toString());
    });
    return entries;
}

// Keys are found without letter case, non-ASCII ones and the Kelvin sign (which folds to "k")
// among them, and keep their first spelling; values of any text and length come back as set,
// through replacements and removals of their neighbours.
TEST(destinationData, KeepsEveryTextThroughChangesOfItsNeighbours) {
    const QString longValue = QString(200, u'x') + QString::fromUtf8("\u00e9");
    destinationData data;
    data.setValue(QStringLiteral("+t"), QString::fromUtf8("Caf\u00e9"));
    data.setValue(QString::fromUtf8("\u00c4rger"), longValue);
    data.setValue(QString::fromUtf8("\u212a"), QStringLiteral("kelvin"));
    data.setValue(QStringLiteral("+n"), QString());

    EXPECT_EQ(data.count(), 4);
    EXPECT_EQ(data.value(QStringLiteral("+T")), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(data.value(QString::fromUtf8("\u00e4RGER")), longValue);
    EXPECT_EQ(data.value(QStringLiteral("k")), "kelvin");
    EXPECT_EQ(data.value(QStringLiteral("K")), "kelvin");
    EXPECT_TRUE(data.hasKey(QStringLiteral("+N")));
    EXPECT_FALSE(data.hasKey(QStringLiteral("+")));
    EXPECT_FALSE(data.hasKey(QStringLiteral("+t ")));
    EXPECT_FALSE(data.hasKey(QString::fromUtf8("\u00c4rge")));

    data.setValue(QStringLiteral("+T"), longValue); // longer: its length takes two bytes now
    data.setValue(QString::fromUtf8("\u00e4rger"), QStringLiteral("short"));
    EXPECT_EQ(entriesOf(data),
              QStringList({QStringLiteral("+t=") + longValue, QString::fromUtf8("\u00c4rger=short"),
                           QString::fromUtf8("\u212a=kelvin"), "+n="}));

    EXPECT_TRUE(data.remove(QString::fromUtf8("\u00c4RGER")));
    EXPECT_FALSE(data.remove(QString::fromUtf8("\u00c4rger")));
    EXPECT_TRUE(data.remove(QStringLiteral("+t")));
    EXPECT_EQ(entriesOf(data), QStringList({QString::fromUtf8("\u212a=kelvin"), "+n="}));
    data.setValue(QStringLiteral("k"), QStringLiteral("again"));
    EXPECT_EQ(entriesOf(data), QStringList({QString::fromUtf8("\u212a=again"), "+n="}));
}

} // namespace
} // namespace pax
