#pragma once

#include "core/listUtilities.h"
#include "roster/HVstatusList.h"
#include "roster/HVstatusListClient.h"

#include <QStringList>

namespace pax {

// Stands in for the application's Status menus: each rebuild records the names the menus would
// offer, the list's order joined by ",". journal, when given, also gets "menus".
class RecordingStatusMenus : public HVstatusListClient {
public:
    explicit RecordingStatusMenus(QStringList* journal = nullptr) : m_journal(journal) {}

    void statusMenusSetup() override {
        const auto order = list ? list->getOrder() : nullptr;
        rebuilds.append(order ? listUtilities::joinList(*order, QStringLiteral(",")) : QString());
        if (m_journal) {
            m_journal->append(QStringLiteral("menus"));
        }
    }

    const HVstatusList* list = nullptr; // set once the list is made
    QStringList rebuilds;

private:
    QStringList* m_journal;
};

} // namespace pax
