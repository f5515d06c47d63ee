#include "journalrecord.h"

namespace examora {

QUuid NewRecordId() {
    // Random (version 4): computers of one room never coordinate, yet never collide.
    return QUuid::createUuid();
}

} // namespace examora
