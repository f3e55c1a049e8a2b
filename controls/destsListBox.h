#pragma once

#include "controls/ListBoxSelectAllable.h"

namespace pax {

// The list of known users. Select All is left to its owner, which hears of it by doSelectAll;
// the list controller tells it of a user's changed availability through doStatusChange.
class destsListBox : public ListBoxSelectAllable {
    Q_OBJECT
public:
    using ListBoxSelectAllable::ListBoxSelectAllable;

    // Raises doSelectAll and selects nothing itself; false.
    bool _EditSelectAll_Action() override;
    // Raises statusChange; called after one user's row was updated.
    void doStatusChange();
    // Raises verifiedSingleClick with row.
    void doSingleClick(int row);

Q_SIGNALS:
    void verifiedSingleClick(int row);
    void statusChange();
    void doSelectAll();
};

} // namespace pax
