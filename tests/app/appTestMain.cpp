// The application's tests run inside the program's own Qt application class.
#include "app/appQApplication.h"

#include <gtest/gtest.h>

#include "tests/support/AbortingReportHost.h"

int main(int argc, char** argv) {
    pax::appQApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pax::testing::AbortingReportHost::install();
    return RUN_ALL_TESTS();
}
