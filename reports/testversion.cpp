// SPDX-License-Identifier: GPL-3.0-or-later
#include "testversion.h"

#include <QHash>
#include <algorithm>

namespace examora {
namespace {

QString localDate(const QDateTime& utc, int offset) {
    return utc.addSecs(offset).toUTC().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString TestVersion::label() const {
    const QString first = localDate(firstUtc, firstOffset), last = localDate(lastUtc, lastOffset);
    const QString days = first == last ? first : first + QChar(0x2013) + last;
    const QString hash = sha256.isEmpty()
                             ? QStringLiteral("файл не прочитан")
                             : QStringLiteral("SHA-256 ") + sha256.left(8) + QChar(0x2026);
    // One pass: a "%3" in a file name stays as it is.
    return QStringLiteral("%1, %2, записей: %3 (%4)")
        .arg(fileName, days, QString::number(records), hash);
}

std::vector<TestVersion> TestVersions(const std::vector<const JournalRecord*>& records) {
    std::vector<TestVersion> versions;
    QHash<QString, std::size_t> at;
    for (const JournalRecord* r : records) {
        auto found = at.constFind(r->testSha256);
        if (found == at.constEnd()) {
            found = at.insert(r->testSha256, versions.size());
            TestVersion& v = versions.emplace_back();
            v.sha256 = r->testSha256;
            v.firstUtc = v.lastUtc = r->finishedUtc;
            v.firstOffset = v.lastOffset = r->finishedOffset;
            v.fileName = r->testFileName;
            v.testPath = r->testPath;
        }
        TestVersion& v = versions[*found];
        ++v.records;
        if (r->finishedUtc < v.firstUtc) {
            v.firstUtc = r->finishedUtc;
            v.firstOffset = r->finishedOffset;
        }
        if (r->finishedUtc > v.lastUtc) {
            v.lastUtc = r->finishedUtc;
            v.lastOffset = r->finishedOffset;
            v.fileName = r->testFileName;
            v.testPath = r->testPath;
        }
    }
    std::stable_sort(
        versions.begin(), versions.end(),
        [](const TestVersion& a, const TestVersion& b) { return a.lastUtc > b.lastUtc; });
    return versions;
}

std::vector<const JournalRecord*> RecordsOfVersion(const std::vector<const JournalRecord*>& records,
                                                   const QString& sha256) {
    std::vector<const JournalRecord*> out;
    for (const JournalRecord* r : records)
        if (r->testSha256 == sha256)
            out.push_back(r);
    return out;
}

} // namespace examora
