#include "core/randomGetter.h"

#include "core/betaStuff.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>

namespace pax {

randomGetter::randomGetter() {
    try {
        std::random_device device;
        std::array<std::uint32_t, 8> words{};
        std::generate(words.begin(), words.end(), std::ref(device));
        std::seed_seq seed(words.begin(), words.end());
        m_theRandom.seed(seed);
    } catch (const std::exception& e) {
        // Without an entropy source the run ends; the draws until then still differ per run.
        m_theRandom.seed(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
        betaStuff::betaException(e, QStringLiteral("randomGetter.constructor"));
    }
}

randomGetter::randomGetter(std::uint32_t seed) : m_theRandom(seed) {}

qint32 randomGetter::getRandom(qint32 high, qint32 low) {
    // Reversed bounds would be undefined for the distribution; they are read as the same range.
    if (low > high) {
        std::swap(low, high);
    }
    return std::uniform_int_distribution<qint32>(low, high)(m_theRandom);
}

} // namespace pax
