#pragma once

// What the benchmarks of windows share: one widgets application on the offscreen platform, made
// at the first call and kept for the run, and a wall-clock timer of one piece of work.

#include <QApplication>

#include <chrono>
#include <functional>

namespace pax::bench {

inline void ensureOffscreenApplication() {
    static int argc = 1;
    static char name[] = "paxtell_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
}

inline double secondsFor(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace pax::bench
