#pragma once

namespace pax {

// The modifier keys held at this moment. Command is Ctrl here and Option is Alt.
class keyboardState {
public:
    virtual ~keyboardState() = default;
    virtual bool commandKeyDown() const = 0;
    virtual bool optionKeyDown() const = 0;
};

// Asks the window system, so a key held while the program starts counts before any event.
class qtKeyboardState : public keyboardState {
public:
    bool commandKeyDown() const override;
    bool optionKeyDown() const override;
};

} // namespace pax
