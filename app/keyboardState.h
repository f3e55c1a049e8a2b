#pragma once

namespace pax {

// The modifier keys held at this moment. Command is Ctrl here and Option is Alt.
class keyboardState {
public:
    virtual ~keyboardState() = default;
    virtual bool commandKeyDown() const = 0;
    virtual bool optionKeyDown() const = 0;
    // Option as a window reads it: many window managers take Alt with a click, so Shift serves
    // too where the keys can tell it.
    virtual bool windowOptionKeyDown() const { return optionKeyDown(); }
};

// Asks the window system, so a key held while the program starts counts before any event.
class qtKeyboardState : public keyboardState {
public:
    bool commandKeyDown() const override;
    bool optionKeyDown() const override;
    // Alt or Shift.
    bool windowOptionKeyDown() const override;
};

} // namespace pax
