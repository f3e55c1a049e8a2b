#pragma once

#include "core/hash.h"

namespace pax {

// What an envelope reads of the attachment catalog a message holds under "encsCat": its table of
// catalog keys ("count" and the per-file keys). The catalog class implements it.
class attachmentsCatalogTable {
public:
    virtual ~attachmentsCatalogTable() = default;
    virtual const hash& catalogTable() const = 0;
};

} // namespace pax
