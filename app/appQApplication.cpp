/*
 * Runs each Qt event delivery inside a try block, so a failure thrown by a handler stops here
 * instead of unwinding through Qt's own frames.
 */
#include "app/appQApplication.h"

#include <cstdio>

namespace pax {

appQApplication::appQApplication(int& argc, char** argv) : QApplication(argc, argv) {
    endProgram = [](int code) { QCoreApplication::exit(code); };
}

bool appQApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        // Only a std::exception can be survived; anything else thrown goes straight to end().
        if (unhandledException && unhandledException(failure)) {
            return true;
        }
        end(failure.what());
    } catch (...) {
        end("unknown failure");
    }
    // Also reached after end(): the default endProgram merely asks the loops to stop, so control
    // comes back here.
    return true;
}

void appQApplication::end(const char* what) {
    std::fprintf(stderr, "Paxtell: ending after an unexpected failure: %s\n", what);
    endProgram(1);
}

} // namespace pax
