// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalstore.h"
#include "publishedtest.h"
#include "serversettings.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace examora {

// The server's functions that a pupil's program calls through the journal's outbox. The finish
// call takes the run and whether it ended before its last answer.
inline constexpr char kAnswerFunction[] = "examora.answer";
inline constexpr char kFinishFunction[] = "examora.finish_run";
// The channel the server's functions notify; the payload is the published test's id.
inline constexpr char kRoomChannel[] = "examora_room";

// A published test as the teacher's window lists it, or as a pupil is offered it.
struct PublishedTestInfo {
    qint64 id = 0;
    QString title;
    QString fileName; // teachers only
    QString audience; // teachers only
    bool open = true;
    int version = 0;
    int questionCount = 0;
};

// What a pupil's program receives when a run begins: no mark of any right answer.
struct StartedRun {
    int version = 0;
    QString examSettings;
    std::vector<PublishedQuestion> questions; // rightButtons and wrongEntry left empty
};

// The server's marking of a run, as the results dialog shows it.
struct ServerResult {
    int correctCount = 0;
    int questionCount = 0;
    int mark = 0;
    int maxMark = 20;
    QString wrongList;             // one entry per line, each ending in CR LF
    RunEnd end = RunEnd::Finished; // as the server judged it
    // The right buttons of each question answered wrongly (none when the list is withheld).
    std::map<int, std::vector<int>> wrongKeys;
};

// One pupil in the room.
struct RoomRow {
    QUuid runId;
    int version = 0;
    QString pupilName;
    QString computer;
    QString login;
    int answered = 0;
    int questionCount = 0;
    bool finished = false;
    int mark = 0;
    QDateTime startedUtc;
    RunEnd end = RunEnd::Finished; // of a finished run
};

// The finish call's answer as the server gave it (a JSON array of one row).
std::optional<ServerResult> ParseServerResult(const QString& reply);

// One connection to the class server for the published tests. Not shared between threads.
// Every statement binds its values.
class ClassroomServer {
  public:
    // The journal's server connection; refused with a Russian reason when the server's schema
    // has no published tests yet.
    static std::unique_ptr<ClassroomServer> Open(const ServerSettings& server, QString* error);

    QString lastError() const { return m_error; }
    JournalStore& store() { return *m_store; }

    // The teachers' side. publish returns the new version (from 1), 0 on failure.
    int publish(const TestToPublish& test);
    bool setOpen(qint64 testId, bool open);
    std::optional<std::vector<PublishedTestInfo>> tests();
    std::optional<std::vector<RoomRow>> room(qint64 testId);

    // The pupils' side, through the server's functions.
    std::optional<std::vector<PublishedTestInfo>> openTests();
    std::optional<StartedRun> startRun(const QUuid& runId, qint64 testId, const QString& pupil,
                                       const QString& computer);
    // The answers the server holds for one of this login's runs: question and button in the
    // test's own numbering, in the order they came.
    std::optional<std::vector<std::pair<int, int>>> runAnswers(const QUuid& runId);

  private:
    explicit ClassroomServer(std::unique_ptr<JournalStore> store);
    bool fail(const class QSqlQuery& q);
    bool exec(const QString& sql);

    std::unique_ptr<JournalStore> m_store;
    QString m_error;
};

} // namespace examora
