#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace examora {

// Which records the journal window shows.
struct JournalFilter {
    QString testFileName; // empty: every test
    QDate from, to;       // the pupil's local date; null: open end
    QString nameText;     // part of the pupil's name or login, any case, «ё» as «е»
    friend bool operator==(const JournalFilter&, const JournalFilter&) = default;
};

// Where the next page starts: after this row in the shown order (newest first, then by id).
struct JournalPageKey {
    QDateTime finishedUtc;
    QString id;
};

// Text as a search compares it: case folded, «ё» read as «е».
QString SearchKey(const QString& text);

} // namespace examora
