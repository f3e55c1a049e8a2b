#pragma once

#include "core/starter.h"

#include <memory>

namespace pax {

// A one-shot deferred call as the listening side uses it to restart its services.
class TQrestarter {
public:
    virtual ~TQrestarter() = default;
    // Calls the receiver's starterGo once when the delay has passed; a new start while armed
    // replaces the receiver and the delay.
    virtual void start(int delayMilliseconds, std::weak_ptr<starterClient> receiver) = 0;
};

// The real one: a starter on the event loop.
class TQtimerRestarter : public TQrestarter {
public:
    void start(int delayMilliseconds, std::weak_ptr<starterClient> receiver) override {
        m_starter.start(delayMilliseconds, std::move(receiver));
    }

private:
    starter m_starter;
};

} // namespace pax
