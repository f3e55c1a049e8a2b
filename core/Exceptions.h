#pragma once

#include <stdexcept>
#include <string>

namespace pax {

// The runtime failures the system tells apart when it reports them (see betaStuff). Code that
// meets one of these conditions throws the matching kind; standard library failures are mapped
// to the nearest kind by the reporter.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& what = std::string()) : std::runtime_error(what) {}
};

#define PAX_EXCEPTION_KIND(Name)                                                                   \
    class Name : public RuntimeException {                                                         \
    public:                                                                                        \
        using RuntimeException::RuntimeException;                                                  \
    };

PAX_EXCEPTION_KIND(TypeMismatchException)
PAX_EXCEPTION_KIND(NilObjectException)
PAX_EXCEPTION_KIND(IllegalCastException)
PAX_EXCEPTION_KIND(RegExException)
PAX_EXCEPTION_KIND(OutOfBoundsException)
PAX_EXCEPTION_KIND(KeyNotFoundException)
PAX_EXCEPTION_KIND(StackOverflowException)
PAX_EXCEPTION_KIND(IOException)

// A user's cancel of the running operation: passed on to the caller, never reported.
PAX_EXCEPTION_KIND(userCancelException)

// Raised to end the application or to stop a piece of work; the reporter ignores both.
PAX_EXCEPTION_KIND(EndException)
PAX_EXCEPTION_KIND(ThreadEndException)

#undef PAX_EXCEPTION_KIND

} // namespace pax
