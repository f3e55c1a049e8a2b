#pragma once

#include <QtGlobal>

#include <memory>

namespace pax {

class endpoint;
class endpointClient;

// Something that makes outgoing endpoints. The sizes are buffer sizes the caller asks for; an
// implementation may ignore them. The endpoint is not opened.
class endpointFactory {
public:
    virtual ~endpointFactory() = default;
    virtual std::shared_ptr<endpoint> makeEndpoint(std::shared_ptr<endpointClient> client,
                                                   qint32 firstSize, qint32 secondSize) = 0;
};

} // namespace pax
