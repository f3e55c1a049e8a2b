#pragma once

#include "core/randomGetter.h"
#include "net/TQnetContext.h"

namespace pax::testing {

// A context whose sockets bind to one loopback address, with a seeded random source.
class FakeNetContext : public TQnetContext {
public:
    explicit FakeNetContext(QHostAddress bind = QHostAddress(QStringLiteral("127.0.0.1")))
        : m_bind(std::move(bind)) {}
    randomGetter& myRandomGetter() override { return m_random; }
    QHostAddress bindAddress() const override { return m_bind; }

private:
    randomGetter m_random{42};
    QHostAddress m_bind;
};

} // namespace pax::testing
