// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSqlDatabase;

namespace examora {

enum class Dialect { Sqlite, Postgres };

// The schema this program writes. Older journals are migrated forward step by step; a newer
// one was written by a newer program and is left alone.
inline constexpr int kJournalSchemaVersion = 5;
// The steps that brought something a part of the program relies on: exam mode's columns and
// table of runs in progress; then tests held by the class server and the local server calls;
// then the exam rules and the attempts of a server test.
inline constexpr int kExamSchemaVersion = 3;
inline constexpr int kClassroomSchemaVersion = 4;
inline constexpr int kServerExamSchemaVersion = 5;

// What the journal window orders by where it is not a plain column: the pupil as the table shows
// them, and the share of right answers. The store's queries and the indexes use the same text,
// so that the database finds the index for the order.
inline constexpr char kPupilShownSql[] =
    "(CASE WHEN pupil_name = '' THEN '(' || login || ')' ELSE pupil_name END)";
inline constexpr char kRightShareSql[] =
    "(CASE WHEN question_count > 0 THEN CAST(correct_count AS DOUBLE PRECISION) / question_count "
    "ELSE -1 END)";
// How SQLite orders the window's texts. BINARY would compare a UTF-16 file's bytes, putting
// «Я» before a digit; NOCASE compares code points in any encoding, Latin letters in either case
// alike. The server orders by its database's collation.
inline constexpr char kSqliteTextOrder[] = " COLLATE NOCASE";

// Older: the server's schema is behind, and this login is not one that may upgrade it (only the
// teachers' side does); what the older schema already has still works.
enum class SchemaState { Current, Migrated, Older, Newer, Failed };

struct SchemaOutcome {
    SchemaState state = SchemaState::Failed;
    int foundVersion = 0;
    QString error; // for Failed
};

// Brings the database to target in one transaction per step. On PostgreSQL only a superuser or a
// member of examora_teachers upgrades; anyone else gets Older.
SchemaOutcome MigrateJournalSchema(QSqlDatabase& db, Dialect dialect,
                                   int target = kJournalSchemaVersion);
// The version stored in the database; 0 for an empty one, -1 when it cannot be read.
int JournalSchemaVersion(QSqlDatabase& db, Dialect dialect, QString* error = nullptr);

} // namespace examora
