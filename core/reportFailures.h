#pragma once

#include "core/betaStuff.h"

#include <QString>

#include <exception>
#include <type_traits>

namespace pax {

// Runs body; an unexpected runtime failure in it is handed to the exception reporter under the
// location text and the fallback is returned instead (a user's cancel travels on). The result
// is the body's: the fallback converts to it.
template <class Body, class Result = std::invoke_result_t<Body&>>
Result reportFailures(const QString& location, std::type_identity_t<Result> fallback, Body&& body) {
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
