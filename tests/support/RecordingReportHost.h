#pragma once

#include "core/betaStuff.h"

#include <QStringList>

#include <vector>

namespace pax {

// Stands in for the application while it lives: installed as the reporter's host on
// construction, and the host before it is put back on destruction. It records the message boxes
// and quits it is asked for.
class RecordingReportHost : public betaStuff::ReportHost {
public:
    RecordingReportHost() : m_previous(betaStuff::host()) { betaStuff::setHost(this); }
    ~RecordingReportHost() override { betaStuff::setHost(m_previous); }
    RecordingReportHost(const RecordingReportHost&) = delete;
    RecordingReportHost& operator=(const RecordingReportHost&) = delete;

    logger* theLog() override { return log; }
    bool quitting() override { return isQuitting; }
    void showReport(const QString& text) override { shownReports.append(text); }
    void quit(int exitCode) override { quitCodes.push_back(exitCode); }

    logger* log = nullptr;
    bool isQuitting = false;
    QStringList shownReports;
    std::vector<int> quitCodes;

private:
    betaStuff::ReportHost* m_previous;
};

} // namespace pax
