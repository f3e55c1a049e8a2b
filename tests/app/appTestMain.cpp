// The application's tests run inside a full Qt application, as the program does.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/AbortingReportHost.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pax::testing::AbortingReportHost::install();
    return RUN_ALL_TESTS();
}
