#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace pax {

// The program's Qt application: no exception crosses its event loop. A failure that reaches it
// goes to unhandledException; when that is missing or answers false, the failure is told on
// standard error and endProgram ends the program with a non-zero code.
class appQApplication : public QApplication {
public:
    appQApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // True when the program survives the failure.
    std::function<bool(const std::exception&)> unhandledException;
    // Default: every running event loop ends with the code.
    std::function<void(int)> endProgram;

private:
    void end(const char* what);
};

} // namespace pax
