// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSqlDatabase;

namespace examora {

enum class Dialect { Sqlite, Postgres };

// The schema this program writes. Older journals are migrated forward step by step; a newer
// one was written by a newer program and is left alone.
inline constexpr int kJournalSchemaVersion = 6;
// The steps that brought something a part of the program relies on: exam mode's columns and
// table of runs in progress; then tests held by the class server and the local server calls;
// then the exam rules and the attempts of a server test.
inline constexpr int kExamSchemaVersion = 3;
inline constexpr int kClassroomSchemaVersion = 4;
inline constexpr int kServerExamSchemaVersion = 5;
// The window's texts ordered as a Russian reader expects, their indexes with them.
inline constexpr int kRussianOrderSchemaVersion = 6;

// What the journal window orders by where it is not a plain column: the pupil as the table shows
// them, and the share of right answers. The store's queries and the indexes use the same text,
// so that the database finds the index for the order.
inline constexpr char kPupilShownSql[] =
    "(CASE WHEN pupil_name = '' THEN '(' || login || ')' ELSE pupil_name END)";
inline constexpr char kRightShareSql[] =
    "(CASE WHEN question_count > 0 THEN CAST(correct_count AS DOUBLE PRECISION) / question_count "
    "ELSE -1 END)";
// The collation the window's texts are ordered by, from kRussianOrderSchemaVersion on, with a
// blank in front: CompareShownText, registered as examora_ru on each SQLite connection; on the
// server a collation of ICU's Russian that the schema makes. The Windows build's SQLite lives
// inside Qt's driver, out of reach of a collation of ours: NOCASE, code points with Latin letters
// in either case alike.
const char* ShownTextOrder(Dialect dialect);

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
