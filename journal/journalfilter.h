// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace examora {

// Which records the journal window shows.
struct JournalFilter {
    QString testFileName; // empty: every test
    QDate from, to;       // the pupil's local date; null: open end
    QString nameText;     // part of the pupil's name or login, any case, «ё» as «е»
    friend bool operator==(const JournalFilter&, const JournalFilter&) = default;
};

struct JournalRecord;

// What the journal window's rows are ordered by; ties go by id the same way, so that pages
// follow one another without a gap or a repeat.
enum class JournalSortKey {
    Finished,
    Pupil, // the name, or "(login)" when none was asked, as the table shows it
    Computer,
    Test,
    Share, // right answers of all questions: the school mark orders the same way
    Mark,
};

struct JournalOrder {
    JournalSortKey key = JournalSortKey::Finished;
    bool descending = true; // newest first until a column is chosen
    friend bool operator==(const JournalOrder&, const JournalOrder&) = default;
};

// Where the next page starts: after the row with this value of the order's key and this id.
struct JournalPageKey {
    QVariant value;
    QString id;
};

// The key of the page that follows the record.
JournalPageKey PageKeyAfter(const JournalRecord& r, JournalSortKey key);
// The pupil as the journal shows them.
QString PupilShown(const JournalRecord& r);
// The share of right answers as the store orders by it; -1 for a run of no questions.
double RightShare(const JournalRecord& r);

// Text as a search compares it: case folded, «ё» read as «е».
QString SearchKey(const QString& text);
// Texts in the order the journal window lists them, as a Russian reader expects: case ignored,
// «ё» with «е», signs and digits before Cyrillic letters and those before other scripts.
// Negative, zero or positive, as a comparison.
int CompareShownText(QStringView a, QStringView b);

} // namespace examora
