#pragma once

#include "journalrecord.h"
#include "journalschema.h"
#include "serversettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace examora {

enum class InsertOutcome { Inserted, AlreadyStored, Failed };

// A run in exam mode as it stood after its last answer, and the time it had taken.
struct OpenRun {
    JournalRecord record;
    qint64 usedMs = 0;
};

// What opening the local journal found; notice is for the user (a damaged file moved aside).
struct LocalOpenReport {
    QString notice;
    QString movedTo; // where a damaged or unreadable file went
};

// One connection to a journal database, SQLite or PostgreSQL. Not shared between threads:
// each thread opens its own. Every statement binds its values.
class JournalStore {
  public:
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    // The local journal file: created when missing, WAL mode, schema migrated forward. A file
    // that cannot be read as a journal is moved aside (never deleted) and a new one begun.
    // mayMoveAside false only reports the damage (for a second connection to the same file).
    static std::unique_ptr<JournalStore> OpenLocal(const QString& path, QString* error,
                                                   LocalOpenReport* report = nullptr,
                                                   bool mayMoveAside = true);
    // Whether this build can reach a server at all: Qt's PostgreSQL driver is a separate part,
    // not in every installation (the Windows build has none).
    static bool ServerDriverAvailable();
    // The class server. With createSchema false a missing schema is an error rather than made.
    static std::unique_ptr<JournalStore> OpenServer(const ServerSettings& server, QString* error,
                                                    bool createSchema = true);

    Dialect dialect() const { return m_dialect; }
    QString lastError() const { return m_lastError; }

    // One transaction: the record, its answers and, for the local outbox, a row saying it is
    // still to be sent; locally, the run kept in progress under the same id goes. A record whose
    // id is already there is left as it is.
    InsertOutcome insert(const JournalRecord& record, bool queueForServer = false);

    // Newest first, with what the journal window's table and the export show: id, finish
    // time, test, its path and SHA-256, figures, login, computer, name. details() gives the
    // whole record.
    std::optional<std::vector<JournalRecord>> list();
    std::optional<JournalRecord> details(const QUuid& id);
    bool remove(const std::vector<QUuid>& ids);
    // The answers of every run of one test version (by its SHA-256): only id and answers are
    // filled, in no particular order.
    std::optional<std::vector<JournalRecord>> versionAnswers(const QString& sha256);

    // The local outbox, oldest first.
    std::optional<std::vector<QUuid>> outbox(int limit = 100);
    int outboxCount();
    bool dropFromOutbox(const QUuid& id);

    // Runs in progress, local journal only: kept after each answer (replacing the one of the
    // same id), read back at the next start after a crash, dropped when given up.
    bool keepOpenRun(const JournalRecord& record, qint64 usedMs);
    std::optional<std::vector<OpenRun>> openRuns();
    bool dropOpenRun(const QUuid& id);

    // Limits the local file to this many pages: SQLite then answers as a full disk does.
    void limitPagesForTest(int pages);

  private:
    JournalStore(Dialect dialect, const QString& connectionName);
    bool fail(const class QSqlQuery& q);
    bool fail(const QString& text);
    bool exec(const QString& sql);
    void rollback();

    Dialect m_dialect;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_lastError;
};

} // namespace examora
