#pragma once

namespace pax {

// The system alert sound, behind a seam so that tests can count beeps.
class beeper {
public:
    virtual ~beeper() = default;
    virtual void beep() = 0;
};

// The program's: QApplication::beep.
beeper& applicationBeeper();

} // namespace pax
