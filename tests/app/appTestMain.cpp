// The application's tests run inside the program's own Qt application class.
#include "app/appQApplication.h"

#include <gtest/gtest.h>

#include "tests/support/AbortingReportHost.h"
#include "tests/support/ProcessStateReset.h"
#include "tests/support/widgets/releasedModifierKeys.h"

int main(int argc, char** argv) {
    pax::appQApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pax::testing::AbortingReportHost::install();
    pax::testing::ProcessStateReset::install(pax::testing::releaseModifierKeys);
    return RUN_ALL_TESTS();
}
