#include "journalschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace examora {
namespace {

// Step N brings version N-1 to N. SQLite has no uuid, timestamp or boolean types: text in ISO
// form and 0/1 integers sort and compare the same way.
const QStringList& steps(Dialect dialect, int version) {
    static const QStringList sqlite1 = {
        "CREATE TABLE results ("
        " id TEXT PRIMARY KEY,"
        " started_utc TEXT NOT NULL, started_offset INTEGER NOT NULL,"
        " finished_utc TEXT NOT NULL, finished_offset INTEGER NOT NULL,"
        " test_file_name TEXT NOT NULL, test_path TEXT NOT NULL, test_sha256 TEXT NOT NULL,"
        " question_count INTEGER NOT NULL, correct_count INTEGER NOT NULL,"
        " mark INTEGER NOT NULL, max_mark INTEGER NOT NULL, wrong_list TEXT NOT NULL,"
        " login TEXT NOT NULL, computer TEXT NOT NULL, pupil_name TEXT NOT NULL,"
        " program_version TEXT NOT NULL)",
        "CREATE TABLE answers ("
        " result_id TEXT NOT NULL REFERENCES results(id) ON DELETE CASCADE,"
        " question_number INTEGER NOT NULL, button INTEGER NOT NULL, is_right INTEGER NOT NULL,"
        " PRIMARY KEY (result_id, question_number))",
        // Records still to be handed to the server; only the local journal has it.
        "CREATE TABLE outbox ("
        " result_id TEXT PRIMARY KEY REFERENCES results(id) ON DELETE CASCADE)",
    };
    static const QStringList postgres1 = {
        "CREATE TABLE IF NOT EXISTS examora_schema (version integer NOT NULL)",
        "CREATE TABLE IF NOT EXISTS results ("
        " id uuid PRIMARY KEY,"
        " started_utc timestamptz NOT NULL, started_offset integer NOT NULL,"
        " finished_utc timestamptz NOT NULL, finished_offset integer NOT NULL,"
        " test_file_name text NOT NULL, test_path text NOT NULL, test_sha256 text NOT NULL,"
        " question_count integer NOT NULL, correct_count integer NOT NULL,"
        " mark integer NOT NULL, max_mark integer NOT NULL, wrong_list text NOT NULL,"
        " login text NOT NULL, computer text NOT NULL, pupil_name text NOT NULL,"
        " program_version text NOT NULL)",
        "CREATE TABLE IF NOT EXISTS answers ("
        " result_id uuid NOT NULL REFERENCES results(id) ON DELETE CASCADE,"
        " question_number integer NOT NULL, button integer NOT NULL, is_right boolean NOT NULL,"
        " PRIMARY KEY (result_id, question_number))",
    };
    // The journal window lists newest first and filters by test.
    static const QStringList both2 = {
        "CREATE INDEX IF NOT EXISTS results_by_finish ON results (finished_utc)",
        "CREATE INDEX IF NOT EXISTS results_by_test ON results (test_file_name, finished_utc)",
    };
    // Exam mode: how a run ended, its rules and order, where each answer was shown (0 for the
    // file's order, which is what every older record had). Runs in progress are this
    // computer's own, kept whole so that a run cut short can go on.
    static const char openRuns[] = "CREATE TABLE open_runs ("
                                   " id TEXT PRIMARY KEY, used_ms INTEGER NOT NULL,"
                                   " record TEXT NOT NULL)";
    static const QStringList sqlite3 = {
        "ALTER TABLE results ADD COLUMN run_end TEXT NOT NULL DEFAULT 'finished'",
        "ALTER TABLE results ADD COLUMN exam_settings TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE results ADD COLUMN order_seed TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE answers ADD COLUMN shown_number INTEGER NOT NULL DEFAULT 0",
        "ALTER TABLE answers ADD COLUMN shown_button INTEGER NOT NULL DEFAULT 0",
        openRuns,
    };
    static const QStringList postgres3 = {
        "ALTER TABLE results ADD COLUMN IF NOT EXISTS run_end text NOT NULL DEFAULT 'finished'",
        "ALTER TABLE results ADD COLUMN IF NOT EXISTS exam_settings text NOT NULL DEFAULT ''",
        "ALTER TABLE results ADD COLUMN IF NOT EXISTS order_seed text NOT NULL DEFAULT ''",
        "ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_number integer NOT NULL DEFAULT 0",
        "ALTER TABLE answers ADD COLUMN IF NOT EXISTS shown_button integer NOT NULL DEFAULT 0",
    };
    static const QStringList none;
    switch (version) {
    case 1:
        return dialect == Dialect::Sqlite ? sqlite1 : postgres1;
    case 2:
        return both2;
    case 3:
        return dialect == Dialect::Sqlite ? sqlite3 : postgres3;
    default:
        return none;
    }
}

QString describe(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // libpq splits its messages over indented lines; one line reads better in a window.
    return text.simplified();
}

bool execSql(QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = describe(q.lastError());
    return false;
}

bool writeVersion(QSqlDatabase& db, Dialect dialect, int version, QString* error) {
    QSqlQuery q(db);
    bool ok = false;
    if (dialect == Dialect::Sqlite) {
        // A pragma takes no parameters; the value is our own integer.
        ok = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    } else {
        ok = q.exec(QStringLiteral("DELETE FROM examora_schema"));
        if (ok) {
            q.prepare(QStringLiteral("INSERT INTO examora_schema (version) VALUES (?)"));
            q.addBindValue(version);
            ok = q.exec();
        }
    }
    if (!ok && error)
        *error = describe(q.lastError());
    return ok;
}

} // namespace

int JournalSchemaVersion(QSqlDatabase& db, Dialect dialect, QString* error) {
    QSqlQuery q(db);
    if (dialect == Dialect::Sqlite) {
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            if (error)
                *error = describe(q.lastError());
            return -1;
        }
        return q.value(0).toInt();
    }
    if (!q.exec(QStringLiteral("SELECT to_regclass('examora_schema') IS NOT NULL")) || !q.next()) {
        if (error)
            *error = describe(q.lastError());
        return -1;
    }
    if (!q.value(0).toBool())
        return 0;
    if (!q.exec(QStringLiteral("SELECT max(version) FROM examora_schema")) || !q.next()) {
        if (error)
            *error = describe(q.lastError());
        return -1;
    }
    return q.value(0).toInt();
}

SchemaOutcome MigrateJournalSchema(QSqlDatabase& db, Dialect dialect) {
    SchemaOutcome out;
    out.foundVersion = JournalSchemaVersion(db, dialect, &out.error);
    if (out.foundVersion < 0)
        return out;
    if (out.foundVersion == kJournalSchemaVersion) {
        out.state = SchemaState::Current;
        return out;
    }
    if (out.foundVersion > kJournalSchemaVersion) {
        out.state = SchemaState::Newer;
        return out;
    }
    for (int step = out.foundVersion + 1; step <= kJournalSchemaVersion; ++step) {
        // SQLite: IMMEDIATE takes the write lock at once, so two programs starting together
        // cannot both migrate. PostgreSQL: an advisory lock does the same for a whole room.
        const QString begin = dialect == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                         : QStringLiteral("BEGIN");
        if (!execSql(db, begin, &out.error))
            return out;
        bool ok = true;
        if (dialect == Dialect::Postgres)
            ok =
                execSql(db, QStringLiteral("SELECT pg_advisory_xact_lock(1163413838)"), &out.error);
        const int now = ok ? JournalSchemaVersion(db, dialect, &out.error) : -1;
        ok = now >= 0;
        if (ok && now >= step) {
            // Someone else did this step meanwhile.
            execSql(db, QStringLiteral("COMMIT"), nullptr);
            if (now > kJournalSchemaVersion) {
                out.state = SchemaState::Newer;
                out.foundVersion = now;
                return out;
            }
            step = now;
            continue;
        }
        for (const QString& sql : steps(dialect, step)) {
            if (!ok)
                break;
            ok = execSql(db, sql, &out.error);
        }
        if (ok)
            ok = writeVersion(db, dialect, step, &out.error);
        if (ok)
            ok = execSql(db, QStringLiteral("COMMIT"), &out.error);
        if (!ok) {
            execSql(db, QStringLiteral("ROLLBACK"), nullptr);
            return out;
        }
    }
    out.state = SchemaState::Migrated;
    return out;
}

} // namespace examora
