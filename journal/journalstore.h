// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalfilter.h"
#include "journalrecord.h"
#include "journalschema.h"
#include "serversettings.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

namespace examora {

enum class InsertOutcome { Inserted, AlreadyStored, Failed };

// A run in exam mode as it stood after its last answer, and the time it had taken.
struct OpenRun {
    JournalRecord record;
    qint64 usedMs = 0;
    qint64 serverTest = 0; // the published test of a server run; 0 for a test from a file
    // A server run that has asked for its mark: no run to go on with, kept until the mark's
    // record (of the same id) takes its place.
    bool markAsked = false;
};

// A failure as the user is told it: one Russian line saying what happened and what to do, and
// the driver's own text for "Подробнее".
struct JournalError {
    QString message;
    QString details;
    bool isEmpty() const { return message.isEmpty(); }
};

// Why the local journal did not open. Only Damaged is a verdict on the file's content; every
// other fault leaves the file as it is.
enum class LocalFault { None, CannotOpen, NotOwnFile, Newer, Damaged };

// Whether opening the local file brings an older schema up to this program's. An upgrade holds
// the file's write lock for as long as it takes (seconds for a large journal), so it runs on the
// one connection of the journal's upgrade; every other connection takes the file as it is found
// and writes nothing until the upgrade is done. A new, empty file is given its schema either way.
enum class LocalSchema { Upgrade, AsFound };

// How long a connection to the local file waits for another program's write lock. The main
// window's own connection waits hardly at all: what it cannot write now waits in memory.
inline constexpr int kWindowBusyMs = 50;
inline constexpr int kWorkerBusyMs = 2000;
// The server's limits on one statement and on waiting for a lock another session holds.
inline constexpr int kServerStatementMs = 15000;
inline constexpr int kServerLockMs = 2000;

enum class IntegrityVerdict { Healthy, Damaged, Unknown };

struct IntegrityReport {
    IntegrityVerdict verdict = IntegrityVerdict::Unknown;
    QString details; // SQLite's findings, or why there is no verdict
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

// A results row's columns, with those exam mode added (schema 3) or without, and their reading in
// that order; the index of the column after them comes back. Shared with the salvage, which
// reads a damaged journal of any version.
QString RecordColumns(bool withExam);
int ReadRecordColumns(const QSqlQuery& q, JournalRecord& r, bool withExam);

// One connection to a journal database, SQLite or PostgreSQL. Not shared between threads:
// each thread opens its own. Every statement binds its values.
class JournalStore {
  public:
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    // The local journal file: created when missing, WAL mode, schema migrated forward (or taken
    // as found). Opening reads only the file's header: no whole-file check (CheckLocalIntegrity
    // does that). Only a regular file of this user is opened; a link or someone else's file is
    // refused. An upgrade on a journal thread asked to stop is broken off and rolled back.
    static std::unique_ptr<JournalStore> OpenLocal(const QString& path, JournalError* error,
                                                   LocalFault* fault = nullptr,
                                                   int busyTimeoutMs = kWorkerBusyMs,
                                                   LocalSchema schema = LocalSchema::Upgrade);
    // The class server. With createSchema false a missing schema is an error rather than made.
    // Every statement is bounded by the server's statement and lock time limits.
    static std::unique_ptr<JournalStore> OpenServer(const ServerSettings& server,
                                                    JournalError* error, bool createSchema = true);

    // Reads the whole local file on a connection of its own: a job for a worker thread. Damaged
    // only on SQLite's own finding; a file that cannot be read gives no verdict.
    static IntegrityReport CheckLocalIntegrity(const QString& path);

    Dialect dialect() const { return m_dialect; }
    QString lastError() const { return m_lastError.message; }
    const JournalError& lastFailure() const { return m_lastError; }
    // The last failure said the local file's content is damaged (not busy, not full).
    bool lastFailureIsDamage() const { return m_lastDamage; }
    // The server's schema as found: older than kJournalSchemaVersion when this login may not
    // upgrade it, with the reason in schemaNote(). A local file taken as found: the version it
    // has now, which an upgrade on another connection may have raised since.
    int schemaVersion();
    QString schemaNote() const { return m_schemaNote; }
    // For the parts built on the journal's connection (the classroom); same thread only.
    QSqlDatabase& database() { return m_db; }

    // One transaction: the record, its answers and, for the local outbox, a row saying it is
    // still to be sent; locally, the run kept in progress under the same id goes. A record whose
    // id is already there is left as it is.
    InsertOutcome insert(const JournalRecord& record, bool queueForServer = false);
    // Many records in one transaction: begin, insert each with insertInBatch, commit.
    bool beginBatch();
    InsertOutcome insertInBatch(const JournalRecord& record, bool queueForServer);
    bool commitBatch();

    // Every record the filter lets through, in the order given (newest first by default, ties
    // by id), with what the journal window's table, the reports and the export show: id, finish
    // time, test, its path and SHA-256, figures, login, computer, name. details() gives the
    // whole record.
    std::optional<std::vector<JournalRecord>> list(const JournalFilter& filter = {},
                                                   const JournalOrder& order = {});
    // One page of the journal window: at most limit records of the filter in the order, after
    // the key (from the first when there is none), through the index for that order.
    std::optional<std::vector<JournalRecord>> page(const JournalFilter& filter,
                                                   const std::optional<JournalPageKey>& after,
                                                   int limit, const JournalOrder& order = {});
    // How many records the filter lets through (all of them for an empty one).
    std::optional<qint64> count(const JournalFilter& filter);
    // The test file names of all records, sorted.
    std::optional<QStringList> testNames();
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
    bool keepOpenRun(const JournalRecord& record, qint64 usedMs, qint64 serverTest = 0,
                     bool markAsked = false);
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
    // Every call of function whose first argument is firstArgument (a text), in the order
    // queued, whatever became of it.
    std::optional<std::vector<ServerCall>> callsFor(const QString& function,
                                                    const QString& firstArgument);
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
    bool fail(const class QSqlError& e);
    bool fail(const QString& text);
    bool exec(const QString& sql);
    void rollback();
    // The filter as a WHERE clause with its values, in the order of its placeholders.
    QString where(const JournalFilter& filter, QVariantList& values) const;
    // The record's rows, inside a transaction the caller holds.
    InsertOutcome insertRows(const JournalRecord& record, bool queueForServer);

    Dialect m_dialect;
    QString m_connectionName;
    QString m_where; // the server, as messages name it
    QSqlDatabase m_db;
    JournalError m_lastError;
    bool m_lastDamage = false;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_calls; // prepared server calls
    int m_schemaVersion = kJournalSchemaVersion;
    QString m_schemaNote;
};

} // namespace examora
