#pragma once

#include "controls/beeper.h"

namespace pax::test {

// Counts the refusal beeps a field gives.
class countingBeeper : public beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

} // namespace pax::test
