/*
 * Clears up after each test, event loop first, so late calls still find the state their test set
 * up.
 */
#include "tests/support/ProcessStateReset.h"

#include "core/processWideState.h"
#include "platform/FileTagger.h"
#include "tests/support/AbortingReportHost.h"

#include <QCoreApplication>
#include <QEvent>

namespace pax::testing {

void ProcessStateReset::OnTestEnd(const ::testing::TestInfo&) {
    QCoreApplication::sendPostedEvents();
    // The call above leaves out deferred deletes posted at this same loop level, so they are asked
    // for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processWideState::resetAll();
    FileTypes::setTagger(nullptr);
    AbortingReportHost::install();
    if (m_more) {
        m_more();
    }
}

// The listener list owns the object and deletes it.
void ProcessStateReset::install(std::function<void()> more) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset(std::move(more)));
}

} // namespace pax::testing
