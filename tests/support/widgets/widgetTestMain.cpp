// Widget test programs run inside a QApplication; the test runner sets QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/AbortingReportHost.h"
#include "tests/support/ProcessStateReset.h"
#include "tests/support/widgets/releasedModifierKeys.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    pax::testing::AbortingReportHost::install();
    pax::testing::ProcessStateReset::install(pax::testing::releaseModifierKeys);
    return RUN_ALL_TESTS();
}
