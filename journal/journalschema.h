#pragma once

#include <QString>

class QSqlDatabase;

namespace examora {

enum class Dialect { Sqlite, Postgres };

// The schema this program writes. Older journals are migrated forward step by step; a newer
// one was written by a newer program and is left alone.
inline constexpr int kJournalSchemaVersion = 3;

enum class SchemaState { Current, Migrated, Newer, Failed };

struct SchemaOutcome {
    SchemaState state = SchemaState::Failed;
    int foundVersion = 0;
    QString error; // for Failed
};

// Brings the database to kJournalSchemaVersion in one transaction per step.
SchemaOutcome MigrateJournalSchema(QSqlDatabase& db, Dialect dialect);
// The version stored in the database; 0 for an empty one, -1 when it cannot be read.
int JournalSchemaVersion(QSqlDatabase& db, Dialect dialect, QString* error = nullptr);

} // namespace examora
