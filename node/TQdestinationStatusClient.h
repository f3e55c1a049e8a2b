#pragma once

#include <QString>

namespace pax {

class TQdestinationList;

// An observer of the directory. Observers are called in the order they registered.
class TQdestinationStatusClient {
public:
    virtual ~TQdestinationStatusClient() = default;
    // The user's available flag changed; status "1" available, "2" not.
    virtual void destinationStatusChanged(const QString& name, const QString& status) = 0;
    // The directory changed: name is a user just added, or "" when the whole table may have
    // changed.
    virtual void destinationStatusRefresh(TQdestinationList& list, const QString& name) = 0;
    // The roster data of the one user name changed (status, notes, rules, hidden mark); who is in
    // the directory did not. An observer that can bring that user up to date alone does so; the
    // default is a refresh of the whole table.
    virtual void destinationDataChanged(TQdestinationList& list, const QString& name) {
        (void)name;
        destinationStatusRefresh(list, QString());
    }
};

} // namespace pax
