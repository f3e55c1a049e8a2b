#pragma once

#include <QtGlobal>

#include <cstdint>
#include <random>

namespace pax {

// The one random source of the program; the application owns the instance and hands it to
// whoever draws from it. Not for secrets: keys and nonces come from the cipher library.
class randomGetter {
public:
    randomGetter();                            // seeded from the operating system's entropy
    explicit randomGetter(std::uint32_t seed); // the same seed gives the same draws (tests)

    // A random integer from low to high, both included. Note the order: HIGH comes first.
    qint32 getRandom(qint32 high, qint32 low);

private:
    std::mt19937 m_theRandom;
};

} // namespace pax
