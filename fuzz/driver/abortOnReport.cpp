// Linked into every fuzz target: input that reaches the quitting reporter is a finding.
#include "tests/support/AbortingReportHost.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    pax::testing::AbortingReportHost::install();
    return true;
}();

} // namespace
