// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalstore.h"

#include <QStringList>

namespace examora::test {

// Reads store's records of the names, each written as pupil, computer and test, in pages of
// three in every text order up and down, so that every page starts after the last one's key,
// and expects them in names' order (reversed going down).
void ExpectListedInTheGivenOrder(JournalStore& store, const QStringList& names);

} // namespace examora::test
