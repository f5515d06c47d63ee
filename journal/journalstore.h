#pragma once

#include "journalrecord.h"
#include "journalschema.h"
#include "serversettings.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <map>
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

// A call of one of the server's functions, kept in the local outbox until the server answers.
struct ServerCall {
    enum class State { Waiting = 0, Answered = 1, Refused = 2 };
    qint64 seq = 0;
    QString function; // one of the server's functions, in its schema examora
    QJsonArray arguments;
    State state = State::Waiting;
    QString reply; // Answered: the rows as a JSON array of objects; Refused: the server's words
    QString label; // what the window calls it, e.g. the test's title; never sent
};

enum class CallOutcome { Answered, Refused, Lost };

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
    // The class server. With createSchema false a missing schema is an error rather than made.
    static std::unique_ptr<JournalStore> OpenServer(const ServerSettings& server, QString* error,
                                                    bool createSchema = true);

    Dialect dialect() const { return m_dialect; }
    QString lastError() const { return m_lastError; }
    // The server's schema as found: older than kJournalSchemaVersion when this login may not
    // upgrade it, with the reason in schemaNote().
    int schemaVersion() const { return m_schemaVersion; }
    QString schemaNote() const { return m_schemaNote; }
    // For the parts built on the journal's connection (the classroom); same thread only.
    QSqlDatabase& database() { return m_db; }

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
    // Records and calls still to be sent.
    int outboxCount();
    bool dropFromOutbox(const QUuid& id);

    // Runs in progress, local journal only: kept after each answer (replacing the one of the
    // same id), read back at the next start after a crash, dropped when given up.
    bool keepOpenRun(const JournalRecord& record, qint64 usedMs);
    std::optional<std::vector<OpenRun>> openRuns();
    bool dropOpenRun(const QUuid& id);

    // Server calls in the local outbox: queued in order, made in that order, and kept with
    // what the server answered. queueCall returns the call's number, 0 on failure.
    qint64 queueCall(const QString& function, const QJsonArray& arguments,
                     const QString& label = QString());
    std::optional<std::vector<ServerCall>> waitingCalls(int limit = 100);
    std::optional<ServerCall> call(qint64 seq);
    bool settleCall(qint64 seq, ServerCall::State state, const QString& reply);
    // Calls of function the server has answered or refused and the window not yet shown.
    std::optional<std::vector<ServerCall>> unshownReplies(const QString& function);
    bool markShown(qint64 seq);
    // On the server: makes the call. Lost means it may not have reached the server (the
    // connection, not the server's refusal); *reply is what Answered or Refused carry.
    CallOutcome makeCall(const ServerCall& call, QString* reply);

    // The local file: whether a commit waits until the disk has it (the default). Without, a
    // commit survives the program ending but maybe not a power cut.
    void setWaitForDisk(bool wait);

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
    std::map<QString, std::unique_ptr<QSqlQuery>> m_calls; // prepared server calls
    int m_schemaVersion = kJournalSchemaVersion;
    QString m_schemaNote;
};

} // namespace examora
