// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "question.h"

#include <QString>

namespace examora {

// Why a new question cannot be kept yet (all fields filled, a right answer marked), or an empty
// string. The builder and the editor's adding refuse in the same order with the same words.
QString MissingInputRefusal(const Question& q);

// Why these texts cannot go into a test file as they are: a character that would change how
// every reader takes the file apart. Empty when the texts are safe.
QString UnsafeTextRefusal(const Question& q);

} // namespace examora
