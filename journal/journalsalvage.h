// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalstore.h"

#include <QString>

namespace examora {

// What became of a damaged journal.
struct SalvageReport {
    bool replaced = false; // a new journal stands in its place
    QString copyPath;      // the damaged file as it was, byte for byte
    int saved = 0;         // records carried into the new journal
    int unreadable = 0;    // records the damaged file names but could not give back
    JournalError error;    // when not replaced
};

// For a journal SQLite found damaged, with none of this program's connections open on it:
// copies it (and its WAL) aside byte for byte before anything else, carries every record that
// can still be read into a new journal, still queued for the server where it was (all of them
// when the queue itself cannot be read: the server keeps a record sent twice once), and puts
// the new journal in the old one's place.
SalvageReport SalvageDamagedJournal(const QString& path);

// The sentence the teacher reads about it.
QString SalvageNotice(const QString& path, const SalvageReport& report);

} // namespace examora
