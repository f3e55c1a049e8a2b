#include "messenger/VKfHash.h"

#include "net/TQmessage.h"

namespace pax {

std::shared_ptr<TQmessage> VKfHash::getM(const QString& key) const {
    return fHash::get(key).objectAs<TQmessage>();
}

} // namespace pax
