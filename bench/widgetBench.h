#pragma once

// What the benchmarks of windows share: one application on the offscreen platform, and the
// wall time of a piece of work.

#include <QApplication>
#include <QByteArray>

#include <chrono>
#include <functional>

namespace pax::bench {

// Made at the first call, for the whole run; name is the program's name.
inline QApplication& offscreenApplication(const char* name) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray programName(name);
    static char* argv[] = {programName.data(), nullptr};
    static QApplication application(argc, argv);
    return application;
}

inline double secondsFor(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace pax::bench
