#pragma once

#include "storage/betaStuff.h"

#include <QString>

#include <exception>

namespace pax {

// Runs body; an unexpected runtime failure in it is handed to the exception reporter under the
// location text and the fallback is returned instead (a user's cancel travels on).
template <class Result, class Body>
Result reportFailures(const QString& location, Result fallback, Body&& body) {
    try {
        return body();
    } catch (const std::exception& failure) {
        betaStuff::betaException(failure, location);
        return fallback;
    }
}

template <class Body>
void reportFailures(const QString& location, Body&& body) {
    try {
        body();
    } catch (const std::exception& failure) {
        betaStuff::betaException(failure, location);
    }
}

} // namespace pax
