#pragma once

// The reporter's host of test and fuzz programs: a report that no test asked for (a test that
// expects one installs its own RecordingReportHost) ends the program at once, so a failure that
// reaches the quitting reporter, from peer input above all, fails the run. Header-only and free of
// the test framework.

#include "core/betaStuff.h"

#include <cstdio>
#include <cstdlib>

namespace pax::testing {

class AbortingReportHost : public betaStuff::ReportHost {
public:
    logger* theLog() override { return nullptr; }
    bool quitting() override { return false; }
    void showReport(const QString& text) override {
        std::fprintf(stderr, "unexpected report: %s\n", text.toLocal8Bit().constData());
        std::abort();
    }
    void quit(int) override { std::abort(); }

    // Installs one for the whole program.
    static void install() {
        static AbortingReportHost host;
        betaStuff::setHost(&host);
    }
};

} // namespace pax::testing
