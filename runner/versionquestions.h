// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "itemanalysis.h"

#include <QString>
#include <vector>

namespace examora {

// The questions of the test file at path, with their texts and marked answers, when the file
// is still the version sha256 names; empty when it is missing, unreadable or changed since.
std::vector<ItemQuestion> QuestionsOfVersion(const QString& path, const QString& sha256);

} // namespace examora
