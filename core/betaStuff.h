#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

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
// While one is open, a report is made by no one: betaException throws a PeerInputFailure
// carrying the report text instead, so that a failure met while reading a peer's input travels
// to the guard of that peer's connection (which ends the connection and logs at level 3), never
// to the quitting reporter. Scopes nest; the event handlers of connections open them.
class PeerInputScope {
public:
    PeerInputScope();
    ~PeerInputScope();
    PeerInputScope(const PeerInputScope&) = delete;
    PeerInputScope& operator=(const PeerInputScope&) = delete;
};

class PeerInputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool readingPeerInput();

void betaException(const std::exception& exception, const QString& location);

} // namespace betaStuff
} // namespace pax
