// The directory's questions about its users and the changes of their roster data.
#include "node/TQdestinationList.h"

#include "core/TextCompare.h"
#include "core/reportFailures.h"
#include "net/TQstuff.h"
#include "node/QtNetworkInformation.h"
#include "node/subnetStuff.h"

#include <algorithm>

namespace pax {

namespace {

// isMyClient leaves out entries whose flags hold this one.
const QString kServerFlag = QStringLiteral("s");
// setDataOf writes the date of a change under this key among the user's other data, so a user has
// one such date for all keys and a later dated change replaces it.
const QString kChangeDate = QStringLiteral("+d");

// "Ann Lee Smith" sorts as "Smith%Ann Lee"; a name with a comma is already written last name
// first, and a single word is its own key.
QString lastNameKey(const QString& name) {
    // Names shorter than two characters leave here because the search below starts at size - 2,
    // and Qt counts a negative start from the end of the text.
    if (name.size() < 2 || name.contains(u',')) {
        return name;
    }
    // The last space that still has a character after it.
    const qsizetype space = name.lastIndexOf(u' ', name.size() - 2);
    // A trailing space does not count as a separator: for "Ann " the search starts at index 2,
    // finds nothing, and the name is its own key.
    if (space < 0) {
        return name;
    }
    return name.mid(space + 1) + u'%' + name.left(space);
}

// Compares without regard to case first and lets case decide only a tie, so "ann" and "Ann" always
// come out in the same order, "Ann" first. Two texts rank as equal only when they are identical,
// which keeps this a valid order for sorting.
bool displayOrder(const QString& a, const QString& b) {
    const int blind = a.compare(b, Qt::CaseInsensitive);
    return blind != 0 ? blind < 0 : a < b;
}

} // namespace

// A name the directory does not hold counts as not available.
bool TQdestinationList::isAvailable(const QString& name) const {
    const auto d = held(name);
    return d && d->isAvailable();
}

list TQdestinationList::getFlagNamesList(const QString& flag, bool onlyAvailable, bool notOwn,
                                         bool onlySeenByMe, const QString& except) const {
    return reportFailures(QStringLiteral("TQdestinationList:getFlagNamesList"), list(), [&] {
        return namesByFlag(flag, true, onlyAvailable, notOwn, onlySeenByMe, except);
    });
}

list TQdestinationList::getNotFlagNamesList(const QString& flag, bool onlyAvailable, bool notOwn,
                                            bool onlySeenByMe, const QString& except) const {
    return reportFailures(QStringLiteral("TQdestinationList:getNotFlagNamesList"), list(), [&] {
        return namesByFlag(flag, false, onlyAvailable, notOwn, onlySeenByMe, except);
    });
}

// Shared by both flag queries; withFlag chooses whether an entry must carry the flag or must lack
// it. Every other switch can only narrow the result.
list TQdestinationList::namesByFlag(const QString& flag, bool withFlag, bool onlyAvailable,
                                    bool notOwn, bool onlySeenByMe, const QString& except) const {
    list names;
    // An empty flag matches nobody in either direction, so getNotFlagNamesList with "" gives an
    // empty list and not the whole directory. In getAvailableNamesList an empty flag means no flag
    // filter instead.
    if (flag.isEmpty()) {
        return names;
    }
    forEachDestination([&](const TQdestination& d) {
        // A lastTimeSeenByMe of 0 means this node has not seen the user itself; onlySeenByMe drops
        // such entries. An empty except excludes nobody.
        if (TQNhasNodeFlag(d.flags, flag) == withFlag && !(notOwn && isOwn(d)) &&
            !(onlyAvailable && !d.isAvailable()) && !(onlySeenByMe && d.lastTimeSeenByMe == 0) &&
            (except.isEmpty() || !textEquals(d.name, except))) {
            names.push(d.name);
        }
    });
    return names;
}

// The flag works the other way round here than in getFlagNamesList: users who carry it are left
// out. Names are added to what the caller's list already holds.
void TQdestinationList::getAvailableNamesList(list& names, const QString& except,
                                              const QString& flag, bool notOwn) const {
    reportFailures(QStringLiteral("TQDestinationList.getAvailableNamesList"), [&] {
        forEachDestination([&](const TQdestination& d) {
            if (d.isAvailable() && (flag.isEmpty() || !TQNhasNodeFlag(d.flags, flag)) &&
                (except.isEmpty() || !textEquals(d.name, except)) && !(notOwn && isOwn(d))) {
                names.append(d.name);
            }
        });
    });
}

// The caller's list is not cleared first, so names already in it are filtered and sorted together
// with the directory's.
void TQdestinationList::getSortedDestinationList(QStringList& names, bool byLastName,
                                                 bool notOwn) const {
    reportFailures(QStringLiteral("TQdestinationList:getSortedDestinationList"), [&] {
        forEachDestination([&names](const TQdestination& d) { names.append(d.name); });
        if (notOwn) {
            names.removeIf([this](const QString& name) { return textEquals(name, myname()); });
        }
        if (!byLastName) {
            std::stable_sort(names.begin(), names.end(), displayOrder);
            return;
        }
        // Keys are built for the comparison alone and the list keeps the names as written. "Bob
        // Adams" compares as "Adams%Bob" and so comes before "Ann Smith", which compares as
        // "Smith%Ann". Different names can share a key; the stable sort then keeps their order.
        std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return displayOrder(lastNameKey(a), lastNameKey(b));
        });
    });
}

// The common part of the three change methods. It never creates a user: for an unknown name it
// changes nothing and returns false, which keeps the callers from notifying or saving.
bool TQdestinationList::setDataOf(const QString& name, const QString& key, const QString& value,
                                  const QString& date) {
    const auto d = held(name);
    if (!d) {
        return false;
    }
    d->setData(key, value);
    // Without a date the one stored earlier stays as it is; changePrivateData relies on this to
    // leave no trace in the date.
    if (!date.isEmpty()) {
        d->setData(kChangeDate, date);
    }
    noteChanged(name);
    return true;
}

void TQdestinationList::changeData(const QString& name, const QString& key, const QString& value,
                                   const QString& date) {
    reportFailures(QStringLiteral("TQdestinationList:changeData"), [&] {
        if (setDataOf(name, key, value, date)) {
            // Observers are told before the save, so they must read the new value from the
            // directory and not from its file.
            dataChangedStatusClients(name);
            save();
        }
    });
}

// Neither tells the observers nor saves. A caller making several changes has to do both itself
// once it is through.
void TQdestinationList::changeDataNoRefreshSave(const QString& name, const QString& key,
                                                const QString& value, const QString& date) {
    reportFailures(QStringLiteral("TQdestinationList:changeDataNoRefreshSave"),
                   [&] { setDataOf(name, key, value, date); });
}

// Saves like changeData, but passes no date and tells no observer, so a view that shows this value
// must be updated by the caller.
void TQdestinationList::changePrivateData(const QString& name, const QString& key,
                                          const QString& value) {
    reportFailures(QStringLiteral("TQdestinationList:changePrivateData"), [&] {
        if (setDataOf(name, key, value, QString())) {
            save();
        }
    });
}

std::shared_ptr<TQdestination> TQdestinationList::getPublicDest(const QString& name) const {
    return reportFailures(QStringLiteral("TQDestinationList.getPublicDest"),
                          std::shared_ptr<TQdestination>(), [&] {
                              const auto d = held(name);
                              if (!d) {
                                  return std::shared_ptr<TQdestination>();
                              }
                              // The private keys are removed from a copy because the held entry
                              // still needs them. A new kind of private data has to be listed in
                              // m_privateKeys, or it goes out with the copy.
                              auto copy = std::make_shared<TQdestination>(*d);
                              for (const QString& key : m_privateKeys) {
                                  copy->removeData(key);
                              }
                              return copy;
                          });
}

std::shared_ptr<aHash> TQdestinationList::getPublicList() const {
    return reportFailures(QStringLiteral("TQDestinationList.getPublicList"),
                          std::shared_ptr<aHash>(), [this] {
                              auto copies = std::make_shared<aHash>();
                              forEachDestination([&](const TQdestination& d) {
                                  // Goes through getPublicDest for each entry so that the removal
                                  // of private keys stays in one place.
                                  copies->set(d.name, getPublicDest(d.name));
                              });
                              return copies;
                          });
}

// A client is a held user this node has seen itself and who lacks the server flag; being available
// is not required.
bool TQdestinationList::isMyClient(const QString& name) const {
    const auto d = held(name);
    return d && d->lastTimeSeenByMe != 0 && !TQNhasNodeFlag(d->flags, kServerFlag);
}

std::shared_ptr<aHash> TQdestinationList::getMyClientsDestHash() const {
    return reportFailures(QStringLiteral("TQdestinationList:getMyClientsDestHash"),
                          std::shared_ptr<aHash>(), [this] {
                              auto clients = std::make_shared<aHash>();
                              for (qsizetype i = 0; i < theHash().count(); ++i) {
                                  const QString& name = theHash().keyAt(i);
                                  if (isMyClient(name)) {
                                      clients->set(name, get(name)); // handed out
                                  }
                              }
                              return clients;
                          });
}

// Compares the two addresses with each other under the netmask of this machine; its own address
// takes no part. With a 24-bit mask, two addresses that differ in the last byte alone are on the
// same subnet. Without a primary address the answer is false.
bool TQdestinationList::areAddressesOnSameSubnet(const QString& first,
                                                 const QString& second) const {
    return reportFailures(QStringLiteral("TQdestinationList:areAddressesOnSameSubnet"), false, [&] {
        const auto own = m_networkInformation ? m_networkInformation->primaryAddress()
                                              : QtNetworkInformation().primaryAddress();
        return own && subnetStuff::sameSubnet(own->netmask, first, second);
    });
}

// Null is allowed: areAddressesOnSameSubnet then asks a temporary QtNetworkInformation on each
// call.
void TQdestinationList::setNetworkInformation(
    std::shared_ptr<const networkInformation> information) {
    m_networkInformation = std::move(information);
}

} // namespace pax
