// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace examora {

// One version of a test: the file's bytes as the SHA-256 names them. Two files of one name in
// two folders, or one file changed, are two versions.
struct TestVersion {
    QString sha256; // empty: runs whose file could not be read at the finish
    QString fileName;
    QDateTime firstUtc, lastUtc;
    int firstOffset = 0, lastOffset = 0;
    int records = 0;
    QString testPath; // of the newest run

    // "алгебра.exm, 01.12.2026–05.12.2026, записей: 12 (SHA-256 3f2a9c01…)"
    QString label() const;
};

// The versions the records hold, the most recently used first.
std::vector<TestVersion> TestVersions(const std::vector<const JournalRecord*>& records);

// Those of records that are runs of the version sha256, in the order given.
std::vector<const JournalRecord*> RecordsOfVersion(const std::vector<const JournalRecord*>& records,
                                                   const QString& sha256);

} // namespace examora
