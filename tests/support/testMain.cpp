// The test programs run inside a Qt application so timers, sockets and queued calls work.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/AbortingReportHost.h"
#include "tests/support/ProcessStateReset.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pax::testing::AbortingReportHost::install();
    pax::testing::ProcessStateReset::install();
    return RUN_ALL_TESTS();
}
