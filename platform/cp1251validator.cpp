// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251validator.h"

#include "textcodec.h"

namespace examora {

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    return CanEncodeCp1251(input) ? Acceptable : Invalid;
}

} // namespace examora
