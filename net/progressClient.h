#pragma once

namespace pax {

// A polled source of a progress value.
class progressClient {
public:
    virtual ~progressClient() = default;
    virtual double ProgressClientGetValue() = 0;
};

} // namespace pax
