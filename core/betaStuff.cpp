/*
 * Decides what becomes of an exception caught elsewhere: it is thrown on, ignored, turned into a
 * PeerInputFailure, or logged, shown and followed by a quit. betaException makes that choice,
 * using exceptionKindName and reportText for the wording. It depends on state shared across the
 * program: the installed host, the count of open peer input scopes and the flag that marks a
 * report in progress.
 */
#include "core/betaStuff.h"

#include "core/Exceptions.h"
#include "core/logger.h"

#include <QCoreApplication>

#include <cstdio>
#include <regex>
#include <typeinfo>
#include <variant>

namespace pax::betaStuff {

namespace {

ReportHost* g_host = nullptr;
// Set while a report is being made, so a failure inside the logger cannot report itself forever.
bool g_reporting = false;
// A count rather than a flag, so closing an inner scope (2 to 1) leaves the outer one in force.
int g_peerInputScopes = 0;

template <class Kind>
bool is(const std::exception& exception) {
    // The pointer form of the cast gives null on a mismatch instead of throwing, and it also
    // matches classes derived from Kind.
    return dynamic_cast<const Kind*>(&exception) != nullptr;
}

void quitWithoutHost(const QString& report) {
    std::fprintf(stderr, "%s\n", report.toLocal8Bit().constData());
    QCoreApplication::exit(0);
}

} // namespace

void setHost(ReportHost* host) {
    g_host = host;
}

ReportHost* host() {
    return g_host;
}

PeerInputScope::PeerInputScope() {
    ++g_peerInputScopes;
}

PeerInputScope::~PeerInputScope() {
    --g_peerInputScopes;
}

bool readingPeerInput() {
    return g_peerInputScopes > 0;
}

QString exceptionKindName(const std::exception& e) {
    // Standard library exceptions are reported under the name of the matching kind of this
    // program; the first test that holds decides.
    if (is<TypeMismatchException>(e) || is<std::bad_variant_access>(e)) {
        return QStringLiteral("TypeMismatchException");
    }
    if (is<NilObjectException>(e)) {
        return QStringLiteral("NilObjectException");
    }
    if (is<IllegalCastException>(e) || is<std::bad_cast>(e)) {
        return QStringLiteral("IllegalCastException");
    }
    if (is<RegExException>(e) || is<std::regex_error>(e)) {
        return QStringLiteral("RegExException");
    }
    if (is<OutOfBoundsException>(e) || is<std::out_of_range>(e)) {
        return QStringLiteral("OutOfBoundsException");
    }
    if (is<KeyNotFoundException>(e)) {
        return QStringLiteral("KeyNotFoundException");
    }
    if (is<StackOverflowException>(e)) {
        return QStringLiteral("StackOverflowException");
    }
    return QStringLiteral("unknownExceptionType");
}

QString reportText(const std::exception& exception, const QString& location) {
    return exceptionKindName(exception) + QStringLiteral(" in ") + location +
           QStringLiteral(":  ") + QString::fromUtf8(exception.what());
}

void betaException(const std::exception& exception, const QString& location) {
    // Tested before the peer input scope, so a cancel passes through unchanged even while one is
    // open.
    if (const auto* cancel = dynamic_cast<const userCancelException*>(&exception)) {
        throw *cancel;
    }
    if (is<EndException>(exception) || is<ThreadEndException>(exception)) {
        return;
    }
    if (readingPeerInput()) {
        // Handlers on the way up report it again: the first report, nearest the cause, stays.
        if (const auto* failure = dynamic_cast<const PeerInputFailure*>(&exception)) {
            throw *failure;
        }
        throw PeerInputFailure(reportText(exception, location).toStdString());
    }
    const QString report = reportText(exception, location);
    if (!g_host) {
        quitWithoutHost(report);
        return;
    }
    if (!g_reporting) {
        // logger::log hands its own failures back to betaException. That nested call finds the
        // flag set, skips the log, and goes straight on to showing and quitting.
        g_reporting = true;
        try {
            if (logger* log = g_host->theLog()) {
                log->log(1, QStringLiteral("betaException"), report);
            }
        } catch (...) {
            // The log itself failed: the report still reaches the user below.
        }
        g_reporting = false;
    }
    if (!g_host->quitting()) {
        g_host->showReport(report);
    }
    // Reached during a shutdown too: quitting() holds back only the message box.
    g_host->quit(0);
}

} // namespace pax::betaStuff
