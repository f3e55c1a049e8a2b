/*
 * Holds what is known of one user and converts it to and from a single TAB-separated record.
 * serialize() writes fourteen fields, after replacing or removing separators the format cannot
 * escape; unserialize() checks the number of fields and hands them to readFields(), which reads
 * them by position. The order in those two methods must therefore stay the same. The data map and
 * the remarks are made only when something is stored in them, and short repeated texts share
 * memory through sharedText().
 */
#include "node/TQdestination.h"

#include "core/CRLFstuff.h"
#include "core/Dictionary.h"
#include "core/stringUtilities.h"
#include "net/TCPIPaddress.h"
#include "net/TQserializableFactory.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace pax {

namespace {

const QChar kTab = u'\t';
const QString kPairSeparator = QStringLiteral("=");
const QString kEntrySeparator = QStringLiteral("|");
constexpr qsizetype kMinimumFields = 11;

// Empty and non-numeric fields read as 0, as everywhere the system reads a number from text.
double numberField(const QString& field) {
    return Variant(field).toNumber();
}

// Limits a colour part to one byte's range: "300" gives 255 and "-5" gives 0.
int colourField(const QString& field) {
    return std::clamp(Variant(field).toInteger(), 0, 255);
}

QString timeField(double seconds) {
    return stringUtilities::doubleToString(seconds);
}

// The record has no escape for its separators: a TAB in any field becomes four spaces, as the
// comments' TABs always did, so one stray character never shifts the fields after it.
QString plainField(const QString& text) {
    QString field = text;
    return field.replace(kTab, QStringLiteral("    "));
}

// Likewise "|" cannot stand in a data entry nor "=" in a data key: they are left out, as the
// status dialog leaves "|" out of a typed status.
QString dataField(const destinationData& data) {
    Dictionary plain;
    // The key "a|b=c" is written as "abc" and the value "x|y" as "xy"; a "=" inside a value is
    // kept.
    data.forEach([&plain](QStringView key, QStringView value) {
        QString plainKey = plainField(key.toString());
        QString plainValue = plainField(value.toString());
        plain.setValue(plainKey.remove(kEntrySeparator).remove(kPairSeparator),
                       plainValue.remove(kEntrySeparator));
    });
    return stringUtilities::joinDictionary(plain, kPairSeparator, kEntrySeparator);
}

destinationData dataFromField(const QString& field) {
    const Dictionary entries =
        stringUtilities::splitToDictionary(field, kPairSeparator, kEntrySeparator);
    destinationData data;
    for (qsizetype i = 0; i < entries.count(); ++i) {
        data.setValue(entries.keyAt(i), entries.valueAt(i).toText());
    }
    return data;
}

} // namespace

TQdestination::TQdestination(QString name, QString platform, QString version, QString flags,
                             double lastTimeSeenByAnyone)
    : name(std::move(name)), platform(sharedText(platform)), version(sharedText(version)),
      flags(sharedText(flags)), lastTimeSeenByAnyone(lastTimeSeenByAnyone) {}

TQdestination::TQdestination(const TQdestination& other)
    : TQdestination(other.name, other.platform, other.version, other.flags,
                    other.lastTimeSeenByAnyone) {
    m_TCPIPdest.setAvailable(other.m_TCPIPdest.available());
    m_TCPIPdest.setIpAddr(other.m_TCPIPdest.ipAddr());
    displayColor = other.displayColor;
    lastTimeSeenByMe = other.lastTimeSeenByMe;
    // The remarks are copied into an object of their own. A unique_ptr cannot be copied, which is
    // why this constructor is written out by hand.
    if (other.m_remarks) {
        m_remarks = std::make_unique<Remarks>(*other.m_remarks);
    }
    m_data = other.m_data.value_or(destinationData());
}

QString TQdestination::sharedText(const QString& text) {
    // Bounded, so that texts from peers cannot grow it without end; one per thread, so that
    // nodes in threads of their own never share it.
    constexpr qsizetype kMostTexts = 256;
    constexpr qsizetype kLongestText = 32;
    thread_local QSet<QString> texts;
    // Only texts of 1 to 32 characters take a place in the set; others are returned as they came.
    if (text.isEmpty() || text.size() > kLongestText) {
        return text;
    }
    if (const auto known = texts.constFind(text); known != texts.cend()) {
        // Returns the stored string, not the argument: copies of one QString share its buffer, so
        // the caller's separate buffer can be freed.
        return *known;
    }
    // Nothing is ever evicted. Once 256 texts are held, new ones pass through unshared while the
    // known ones go on being shared.
    if (texts.size() < kMostTexts) {
        texts.insert(text);
    }
    return text;
}

void TQdestination::registerCreator(TQserializableFactory& factory) {
    factory.setCreator(QStringLiteral("TQdest"), [] { return std::make_shared<TQdestination>(); });
}

std::shared_ptr<TCPIPaddress> TQdestination::makeAddress(qint32 port, TQnetContext& context) const {
    if (!m_TCPIPdest.available()) {
        return nullptr;
    }
    auto address = std::make_shared<TCPIPaddress>(m_TCPIPdest.ipAddr(), port, context);
    address->setName(name);
    return address;
}

QString TQdestination::serialize() const {
    // A field's position is its only label, so a new field belongs at the end, where older records
    // simply lack it. The last-seen time stays empty when it rounds to 0: 0.4 is left out, 0.6 is
    // written.
    const QStringList fields = {
        plainField(name),
        plainField(nickname()),
        CRLFstuff::CRLFencoder(plainField(userComments())),
        plainField(m_TCPIPdest.ipAddr()),
        QString::number(displayColor.red),
        QString::number(displayColor.green),
        QString::number(displayColor.blue),
        plainField(platform),
        plainField(version),
        timeField(lastTimeSeenByMe),
        plainField(flags),
        m_data ? dataField(*m_data) : QString(),
        m_TCPIPdest.available() ? QStringLiteral("1") : QStringLiteral("0"),
        std::round(lastTimeSeenByAnyone) > 0 ? timeField(lastTimeSeenByAnyone) : QString(),
    };
    return fields.join(kTab);
}

bool TQdestination::unserialize(const QString& record) {
    QStringList fields = record.split(kTab);
    // A full record with an empty last field splits into 14 parts and keeps 13, so readFields()
    // leaves lastTimeSeenByAnyone alone.
    if (fields.size() > 1 && fields.last().isEmpty()) {
        fields.removeLast(); // a record without a last-seen time ends with its TAB
    }
    if (fields.size() < kMinimumFields) {
        return false;
    }
    readFields(fields);
    return true;
}

void TQdestination::readFields(const QStringList& fields) {
    name = fields.at(0);
    // The setters create the remarks object. An empty field therefore calls them only when there
    // are remarks to overwrite, and a user without any stays without the object.
    if (!fields.at(1).isEmpty() || m_remarks) {
        setNickname(fields.at(1));
    }
    if (!fields.at(2).isEmpty() || m_remarks) {
        setUserComments(CRLFstuff::CRLFdecoder(fields.at(2)));
    }
    displayColor =
        Color{colourField(fields.at(4)), colourField(fields.at(5)), colourField(fields.at(6))};
    // An empty address field keeps the address already held, which matters when a record is read
    // into a destination in use.
    if (!fields.at(3).isEmpty()) {
        m_TCPIPdest.setIpAddr(fields.at(3));
    }
    platform = sharedText(fields.at(7));
    version = sharedText(fields.at(8));
    lastTimeSeenByMe = numberField(fields.at(9));
    flags = sharedText(fields.at(10));
    // Fields after the eleventh are optional. A record of exactly 11 leaves the data, the
    // available flag and lastTimeSeenByAnyone as they were.
    if (fields.size() > 11 && !fields.at(11).isEmpty()) {
        m_data = dataFromField(fields.at(11));
    }
    if (fields.size() > 12) {
        m_TCPIPdest.setAvailable(fields.at(12) == QStringLiteral("1"));
    }
    if (fields.size() > 13) {
        lastTimeSeenByAnyone = numberField(fields.at(13));
    }
}

// Creates the object on first writing. The getters look at m_remarks directly, so reading a
// nickname allocates nothing.
TQdestination::Remarks& TQdestination::remarks() {
    if (!m_remarks) {
        m_remarks = std::make_unique<Remarks>();
    }
    return *m_remarks;
}

void TQdestination::setNickname(const QString& nickname) {
    remarks().nickname = nickname;
}

void TQdestination::setUserComments(const QString& comments) {
    remarks().userComments = comments;
}

// Stricter than getStatus() and makeAddress(), which look at the flag alone: a user whose flag is
// set but whom this node has never seen has status "1" and is still not available here.
bool TQdestination::isAvailable() const {
    return m_TCPIPdest.available() && !m_TCPIPdest.ipAddr().isEmpty() && lastTimeSeenByMe > 0;
}

QString TQdestination::getStatus() const {
    return m_TCPIPdest.available() ? QStringLiteral("1") : QStringLiteral("2");
}

// Being seen by this node is also being seen by anyone, so both times move together; the
// constructor sets only the second.
void TQdestination::touch(double time) {
    lastTimeSeenByMe = time;
    lastTimeSeenByAnyone = time;
}

QString TQdestination::getData(const QString& key) const {
    return m_data ? m_data->value(key) : QString();
}

void TQdestination::setData(const QString& key, const QString& value) {
    if (!m_data) {
        m_data.emplace();
    }
    m_data->setValue(key, value);
}

// Removing the last key leaves an empty map, so hasDataMap() stays true until clearData().
void TQdestination::removeData(const QString& key) {
    if (m_data) {
        m_data->remove(key);
    }
}

} // namespace pax
