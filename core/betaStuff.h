#pragma once

#include <QString>

#include <exception>

namespace pax {

class logger;

namespace betaStuff {

// What the reporter needs of the application. The application installs itself with setHost();
// tests install a recording host and remove it with setHost(nullptr).
class ReportHost {
public:
    virtual ~ReportHost() = default;
    virtual logger* theLog() = 0;                     // null until the logger exists
    virtual bool quitting() = 0;                      // true once an orderly shutdown has begun
    virtual void showReport(const QString& text) = 0; // modal message box
    virtual void quit(int exitCode) = 0;
};

void setHost(ReportHost* host);
ReportHost* host();

// The name under which a report names the kind of the exception ("unknownExceptionType" for
// kinds outside the list).
QString exceptionKindName(const std::exception& exception);

// The report text: "Kind in location:  detail".
QString reportText(const std::exception& exception, const QString& location);

// Reports an unexpected failure caught at location: logs it at level 1 under "betaException",
// shows it unless the application is quitting, and quits. A userCancelException is thrown on
// to the caller; the two end-of-work exceptions are ignored.
void betaException(const std::exception& exception, const QString& location);

} // namespace betaStuff
} // namespace pax
