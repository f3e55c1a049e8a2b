#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace pax::testing {

// Ends every test as a fresh process would stand: what the test left posted on the event loop
// (queued calls, deferred deletes) runs now, while its failures still fall to it, and then the
// process-wide state goes back as before start-up: the modules' values and type registry, the file
// tagger and the report host (the aborting one again). more adds what a kind of test program
// needs besides (the widget programs: the keyboard's modifier keys).
class ProcessStateReset : public ::testing::EmptyTestEventListener {
public:
    explicit ProcessStateReset(std::function<void()> more = {}) : m_more(std::move(more)) {}
    void OnTestEnd(const ::testing::TestInfo& test) override;

    // Appends one to the listeners of the test program.
    static void install(std::function<void()> more = {});

private:
    std::function<void()> m_more;
};

} // namespace pax::testing
