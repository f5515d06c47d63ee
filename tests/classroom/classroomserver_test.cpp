// SPDX-License-Identifier: GPL-3.0-or-later
// Publishing, taking and marking on a real server, the way the programs do it.
#include "classroomfixture.h"
#include "cp1251.h"
#include "journal.h"
#include "journalschema.h"
#include "journalthread.h"
#include "publishedtest.h"
#include "roomwatcher.h"
#ifndef _WIN32
#include "silentserver.h"
#endif
#include "testrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <map>

namespace examora {
namespace {

using test::ClassroomTest;
using test::WaitUntil;

// What the program itself makes of these answers to the file, run locally.
RunResult localResult(const QString& path, const std::vector<int>& buttons) {
    TestRun run;
    EXPECT_FALSE(run.OpenTest(test::CorePath(path), "t.exm"));
    for (const int b : buttons)
        EXPECT_EQ(run.RecordAnswer(b - 1, run.questionText), AnswerOutcome::Accepted);
    return run.MakeResult().value_or(RunResult{});
}

struct Classroom : ClassroomTest {
    TestToPublish readTest(const QString& path) {
        QString error;
        auto test = ReadTestToPublish(path, &error);
        EXPECT_TRUE(test) << error.toStdString();
        return test.value_or(TestToPublish{});
    }
    qint64 publish(const TestToPublish& test, int expectedVersion = 1) {
        auto side = open(teacher);
        if (!side)
            return 0;
        EXPECT_EQ(side->publish(test), expectedVersion) << side->lastError().toStdString();
        const auto tests = side->tests();
        for (const PublishedTestInfo& t : tests.value_or(std::vector<PublishedTestInfo>{}))
            if (t.fileName == test.fileName)
                return t.id;
        return 0;
    }
    // Every answer and the finish through the pupil's outbox, as the main window sends them.
    std::optional<ServerResult> take(Journal& journal, const QUuid& run,
                                     const std::vector<int>& buttons, bool endedEarly = false) {
        const QString id = run.toString(QUuid::WithoutBraces);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_GT(journal.queueCall(QString::fromLatin1(kAnswerFunction),
                                        {id, int(i) + 1, buttons[i]}),
                      0);
        const qint64 finish =
            journal.queueCall(QString::fromLatin1(kFinishFunction), {id, endedEarly});
        EXPECT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
        const auto call = journal.local()->call(finish);
        if (!call || call->state != ServerCall::State::Answered) {
            ADD_FAILURE() << (call ? call->reply.toStdString() : "no call");
            return std::nullopt;
        }
        return ParseServerResult(call->reply);
    }
    Journal::Config pupilConfig(const QString& name = QStringLiteral("local.sqlite")) {
        Journal::Config c;
        c.localPath = dir.filePath(name);
        c.useServer = true;
        c.server = settings(pupil);
        return c;
    }
};

TEST_F(Classroom, TheServerMarksARunExactlyAsTheProgramMarksItLocally) {
    testId = publish(readTest(testPath));
    ASSERT_GT(testId, 0);
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    const std::vector<std::vector<int>> runs = {
        {1, 3, 2, 1, 4}, {1, 3, 4, 2, 4}, {2, 1, 1, 1, 1}, {4, 4, 3, 3, 1}};
    for (const auto& buttons : runs) {
        SCOPED_TRACE(testing::PrintToString(buttons));
        auto side = open(pupil);
        ASSERT_TRUE(side);
        const QUuid run = QUuid::createUuid();
        const auto started =
            side->startRun(run, testId, QStringLiteral("Аня"), QStringLiteral("pc1"));
        ASSERT_TRUE(started) << side->lastError().toStdString();
        ASSERT_EQ(started->questions.size(), 5u);

        // The pupil's window runs over the questions without a mark: nothing counts as right.
        const QString unmarked = dir.filePath(QStringLiteral("unmarked.exm"));
        QString error;
        ASSERT_TRUE(WriteUnmarkedTest(unmarked, started->questions, &error)) << error.toStdString();
        QFile file(unmarked);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains('`'));
        const RunResult blind = localResult(unmarked, buttons);
        EXPECT_EQ(blind.correctCount, 0);
        EXPECT_EQ(blind.questionCount, 5);

        const auto result = take(journal, run, buttons);
        ASSERT_TRUE(result);
        const RunResult local = localResult(testPath, buttons);
        EXPECT_EQ(result->correctCount, local.correctCount);
        EXPECT_EQ(result->questionCount, local.questionCount);
        EXPECT_EQ(result->mark, local.mark);
        EXPECT_EQ(result->maxMark, 20);
        EXPECT_EQ(result->wrongList, QString::fromStdU16String(Cp1251ToUtf16(local.wrongListText)));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM runs WHERE marked_times = 1")), 4);
}

TEST_F(Classroom, AnswersSentTwiceAndAFinishAskedTwiceMarkOnce) {
    testId = publish(readTest(testPath));
    auto side = open(pupil);
    ASSERT_TRUE(side);
    const QUuid run = QUuid::createUuid();
    ASSERT_TRUE(side->startRun(run, testId, QStringLiteral("Аня"), QStringLiteral("pc1")));
    const QString id = run.toString(QUuid::WithoutBraces);
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    // The first answer to a question stands; one sent again after it changes nothing.
    for (int q = 1; q <= 5; ++q) {
        journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, q, 1});
        journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, q, 4});
    }
    const qint64 first = journal.queueCall(QString::fromLatin1(kFinishFunction), {id, false});
    const qint64 second = journal.queueCall(QString::fromLatin1(kFinishFunction), {id, false});
    const qint64 late = journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, 1, 3});
    ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
    const auto a = ParseServerResult(journal.local()->call(first)->reply);
    const auto b = ParseServerResult(journal.local()->call(second)->reply);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->correctCount, 1);
    EXPECT_EQ(a->mark, 4);
    EXPECT_EQ(a->wrongList, b->wrongList);
    EXPECT_EQ(journal.local()->call(late)->state, ServerCall::State::Answered);
    EXPECT_EQ(count(QStringLiteral("SELECT marked_times FROM runs")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers WHERE button = 1")), 5);

    // Finishing before every answer is in is refused, and the refusal does not hold up what
    // comes after it.
    const QUuid early = QUuid::createUuid();
    ASSERT_TRUE(side->startRun(early, testId, QStringLiteral("Боря"), QStringLiteral("pc2")));
    const qint64 refused = journal.queueCall(QString::fromLatin1(kFinishFunction),
                                             {early.toString(QUuid::WithoutBraces), false});
    const qint64 after = journal.queueCall(QString::fromLatin1(kAnswerFunction),
                                           {early.toString(QUuid::WithoutBraces), 1, 1});
    ASSERT_TRUE(journal.waitForDelivery(30000));
    EXPECT_EQ(journal.local()->call(refused)->state, ServerCall::State::Refused);
    EXPECT_TRUE(journal.local()->call(refused)->reply.contains(QStringLiteral("не на все вопросы")))
        << journal.local()->call(refused)->reply.toStdString();
    EXPECT_EQ(journal.local()->call(after)->state, ServerCall::State::Answered);
}

TEST_F(Classroom, ANewVersionLeavesRunsOnTheirsAndAClosedTestLetsARunFinish) {
    TestToPublish first = readTest(testPath);
    testId = publish(first);
    auto side = open(pupil);
    ASSERT_TRUE(side);
    const QUuid oldRun = QUuid::createUuid();
    ASSERT_TRUE(side->startRun(oldRun, testId, QStringLiteral("Аня"), QStringLiteral("pc1")));

    // The same file again, now with the first question's key changed and one more question.
    TestToPublish second = first;
    second.questions[0].rightButtons = {2};
    second.questions.push_back(second.questions.back());
    second.questions.back().number = 6;
    EXPECT_EQ(publish(second, 2), testId);
    const auto offered = side->openTests();
    ASSERT_TRUE(offered);
    ASSERT_EQ(offered->size(), 1u);
    EXPECT_EQ(offered->at(0).version, 2);
    EXPECT_EQ(offered->at(0).questionCount, 6);

    // Closed: nobody begins, the run already begun goes on to its mark on version 1.
    auto teacherSide = open(teacher);
    ASSERT_TRUE(teacherSide->setOpen(testId, false));
    EXPECT_TRUE(side->openTests()->empty());
    EXPECT_FALSE(side->startRun(QUuid::createUuid(), testId, QString(), QString()));
    EXPECT_TRUE(side->lastError().contains(QStringLiteral("Тест закрыт")))
        << side->lastError().toStdString();
    const auto again = side->startRun(oldRun, testId, QStringLiteral("Аня"), QStringLiteral("pc1"));
    ASSERT_TRUE(again) << side->lastError().toStdString();
    EXPECT_EQ(again->version, 1);
    EXPECT_EQ(again->questions.size(), 5u);
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    const auto result = take(journal, oldRun, {1, 3, 2, 1, 4});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->correctCount, 4); // the first question's key as it was on version 1
    EXPECT_EQ(result->questionCount, 5);

    ASSERT_TRUE(teacherSide->setOpen(testId, true));
    EXPECT_EQ(side->openTests()->size(), 1u);
}

// A run whose time ran out, or that the pupil left, is marked as a local exam run counts it: what
// was not answered is wrong. Whether the time was up is the server's clock's word.
TEST_F(Classroom, ARunEndedEarlyIsMarkedAsALocalExamRunAndTheServerSaysHowItEnded) {
    struct Case {
        std::vector<int> buttons;
        int limitMinutes;
        int startedMinutesAgo;
        RunEnd end;
    };
    const Case cases[] = {
        {{1, 3}, 0, 30, RunEnd::Stopped},          // no limit: left by the pupil
        {{1, 3, 2}, 1, 2, RunEnd::TimeUp},         // the limit passed on the server
        {{1}, 5, 1, RunEnd::Stopped},              // left with time still to go
        {{}, 1, 2, RunEnd::TimeUp},                // nothing answered at all
        {{1, 3, 2, 1, 4}, 1, 2, RunEnd::Finished}, // every answer in: a whole run
    };
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.buttons) + " limit " +
                     std::to_string(c.limitMinutes));
        TestToPublish test = readTest(testPath);
        test.fileName = QStringLiteral("тест%1.exm").arg(++n);
        test.timeLimitMinutes = c.limitMinutes;
        testId = publish(test);
        auto side = open(pupil);
        ASSERT_TRUE(side);
        const QUuid run = QUuid::createUuid();
        ASSERT_TRUE(side->startRun(run, testId, QStringLiteral("Аня"), QStringLiteral("pc1")));
        ASSERT_TRUE(server.sql(database, QStringLiteral("UPDATE runs SET started_utc = now() - "
                                                        "interval '%1 minutes' WHERE id = '%2'")
                                             .arg(c.startedMinutesAgo)
                                             .arg(run.toString(QUuid::WithoutBraces))));
        const auto result = take(journal, run, c.buttons, true);
        ASSERT_TRUE(result);

        TestRun local;
        ASSERT_FALSE(local.OpenTest(test::CorePath(testPath), "t.exm"));
        for (const int b : c.buttons)
            ASSERT_EQ(local.RecordAnswer(b - 1, local.questionText), AnswerOutcome::Accepted);
        local.EndNow();
        const RunResult expected = local.MakeCutShortResult();
        EXPECT_EQ(result->correctCount, expected.correctCount);
        EXPECT_EQ(result->questionCount, 5);
        EXPECT_EQ(result->mark, expected.mark);
        EXPECT_EQ(result->wrongList,
                  QString::fromStdU16String(Cp1251ToUtf16(expected.wrongListText)));
        EXPECT_EQ(result->end, c.end);
        auto teacherSide = open(teacher);
        const auto room = teacherSide->room(testId);
        ASSERT_TRUE(room && room->size() == 1u);
        EXPECT_TRUE(room->at(0).finished);
        EXPECT_EQ(room->at(0).end, c.end);
    }
}

// The attempts a teacher allows are counted by the server for each pupil (the login and the
// name typed) over every version of the test; a run taken up again is no new attempt.
TEST_F(Classroom, AttemptsAreCountedByTheServerForEachPupil) {
    TestToPublish test = readTest(testPath);
    test.attempts = 2;
    testId = publish(test);
    auto side = open(pupil);
    auto other = open(otherPupil);
    ASSERT_TRUE(side && other);
    const QUuid first = QUuid::createUuid();
    ASSERT_TRUE(side->startRun(first, testId, QStringLiteral("Аня"), QStringLiteral("pc1")));
    ASSERT_TRUE(
        side->startRun(QUuid::createUuid(), testId, QStringLiteral("Аня"), QStringLiteral("pc2")));
    // Republished: the runs of version 1 still count.
    EXPECT_EQ(publish(test, 2), testId);
    for (const QString& name : {QStringLiteral("Аня"), QStringLiteral("АНЯ")}) {
        EXPECT_FALSE(side->startRun(QUuid::createUuid(), testId, name, QStringLiteral("pc1")));
        // The server's own words, without its English context.
        EXPECT_EQ(side->lastError().toStdString(),
                  "Попытки пройти этот тест закончились: их было 2.");
    }
    const auto again = side->startRun(first, testId, QStringLiteral("Аня"), QStringLiteral("pc1"));
    ASSERT_TRUE(again) << side->lastError().toStdString();
    EXPECT_EQ(again->version, 1);
    EXPECT_TRUE(side->startRun(QUuid::createUuid(), testId, QStringLiteral("Боря"), QString()));
    EXPECT_TRUE(other->startRun(QUuid::createUuid(), testId, QStringLiteral("Аня"), QString()));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM runs")), 4);

    // Unlimited by default.
    TestToPublish open = readTest(testPath);
    open.fileName = QStringLiteral("без-ограничения.exm");
    const qint64 unlimited = publish(open);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(
            side->startRun(QUuid::createUuid(), unlimited, QStringLiteral("Аня"), QString()));
}

// A call's row can arrive before the server has committed it; a connection that ends between the
// two leaves nothing on the server, so the outbox must send the call again, not settle it.
TEST_F(Classroom, ACallWhoseConnectionEndsBeforeItsCommitIsSentAgain) {
    ASSERT_TRUE(server.sql(
        database,
        QStringLiteral(
            "CREATE TABLE public.commit_probe (n integer); "
            "CREATE SEQUENCE public.commit_probe_tries; "
            "CREATE FUNCTION public.end_first_try() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF nextval('public.commit_probe_tries') = 1 THEN "
            "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(10); END IF; "
            "RETURN NULL; END $$; "
            "CREATE CONSTRAINT TRIGGER at_commit AFTER INSERT ON public.commit_probe DEFERRABLE "
            "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION public.end_first_try(); "
            "CREATE FUNCTION examora.commit_probe() RETURNS SETOF integer LANGUAGE sql "
            "SECURITY DEFINER AS 'INSERT INTO public.commit_probe VALUES (7) RETURNING n'; "
            "GRANT USAGE ON SEQUENCE public.commit_probe_tries TO %1; "
            "GRANT EXECUTE ON FUNCTION examora.commit_probe() TO %1;")
            .arg(pupil)));
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    const qint64 seq = journal.queueCall(QStringLiteral("examora.commit_probe"), {});
    ASSERT_GT(seq, 0);
    ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
    EXPECT_EQ(journal.local()->call(seq)->state, ServerCall::State::Answered);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM public.commit_probe")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT last_value FROM public.commit_probe_tries")), 2);
}

// An answer goes to the server while it is committed to the outbox, not after: with the local
// file's write lock held by another program it still arrives, and the server then holds it for
// a run taken up again. Only the run's own login reads its answers back.
TEST_F(Classroom, AnAnswerReachesTheServerWithoutWaitingForTheLocalCommit) {
    testId = publish(readTest(testPath));
    auto side = open(pupil);
    ASSERT_TRUE(side);
    const QUuid run = QUuid::createUuid();
    const QString id = run.toString(QUuid::WithoutBraces);
    ASSERT_TRUE(side->startRun(run, testId, QStringLiteral("Аня"), QStringLiteral("pc1")));
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    ASSERT_GT(journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, 1, 2}), 0);
    ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(dir.filePath(QStringLiteral("local.sqlite")));
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_EQ(journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, 2, 4}), 0);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return count(QStringLiteral("SELECT count(*) FROM run_answers WHERE "
                                            "question_number = 2 AND button = 4")) == 1;
            },
            20000));
        lock.exec(QStringLiteral("ROLLBACK"));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));
    EXPECT_EQ(side->runAnswers(run), (std::vector<std::pair<int, int>>{{1, 2}, {2, 4}}));
    auto stranger = open(otherPupil);
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(stranger->runAnswers(run));
    EXPECT_EQ(stranger->lastError(), QStringLiteral("Прогон не найден."));
    // The calls queued afterwards go in their order as always.
    const qint64 third = journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, 3, 1});
    ASSERT_TRUE(journal.waitForDelivery(30000));
    EXPECT_EQ(journal.local()->call(third)->state, ServerCall::State::Answered);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), 3);
}

// Exam settings without the wrong list: a run answered anyhow must not hand out the key.
TEST_F(Classroom, WithTheWrongListHiddenTheServerKeepsTheRightAnswersToItself) {
    QFile exam(testPath + QStringLiteral(".exam"));
    ASSERT_TRUE(exam.open(QIODevice::WriteOnly));
    exam.write("ShuffleQuestions=1\r\nShowWrongList = 0\r\n");
    exam.close();
    const TestToPublish test = readTest(testPath);
    EXPECT_FALSE(test.showWrongList);
    testId = publish(test);
    auto side = open(pupil);
    ASSERT_TRUE(side);
    const QUuid run = QUuid::createUuid();
    ASSERT_TRUE(side->startRun(run, testId, QStringLiteral("Аня"), QStringLiteral("pc1")));
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    const auto result = take(journal, run, {2, 1, 1, 1, 1});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->correctCount, 0);
    EXPECT_EQ(result->wrongList, QString());
    // The teacher still has it.
    QString stored;
    ASSERT_TRUE(server.sql(database, QStringLiteral("SELECT wrong_list FROM runs"), &stored));
    EXPECT_TRUE(stored.contains(QStringLiteral("ПАРИЖ"))) << stored.toStdString();
}

TEST_F(Classroom, ATestForOneClassIsOfferedOnlyToItsMembers) {
    TestToPublish test = readTest(testPath);
    test.audience = database + QStringLiteral("_7a");
    ASSERT_TRUE(server.sql(
        database,
        QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT %1 TO %2").arg(test.audience, pupil)));
    testId = publish(test);
    auto member = open(pupil);
    auto outsider = open(otherPupil);
    ASSERT_TRUE(member && outsider);
    EXPECT_EQ(member->openTests()->size(), 1u);
    EXPECT_TRUE(outsider->openTests()->empty());
    EXPECT_FALSE(outsider->startRun(QUuid::createUuid(), testId, QString(), QString()));
    EXPECT_TRUE(member->startRun(QUuid::createUuid(), testId, QString(), QString()));
}

// A journal from before exam mode, one from before the published tests, and one whose published
// tests had no exam rules nor attempts yet.
TEST_F(Classroom, AnOlderServerSchemaIsUpgradedOnlyByTheTeachersSide) {
    for (const int from : {kExamSchemaVersion - 1, kExamSchemaVersion, kClassroomSchemaVersion}) {
        SCOPED_TRACE(from);
        // A journal of that version, made by a teacher who owns the database.
        const QString older = server.createDatabase();
        ASSERT_TRUE(server.sql(older, QStringLiteral("ALTER DATABASE %1 OWNER TO %2; GRANT "
                                                     "CREATE ON SCHEMA public TO %2")
                                          .arg(older, teacher)));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("old"));
            const ServerSettings s = server.settings(older, teacher);
            db.setHostName(s.host);
            db.setPort(s.port);
            db.setDatabaseName(s.database);
            db.setUserName(s.user);
            ASSERT_TRUE(db.open());
            EXPECT_EQ(MigrateJournalSchema(db, Dialect::Postgres, from).state,
                      SchemaState::Migrated);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        ASSERT_TRUE(server.sql(older, QStringLiteral("GRANT SELECT ON examora_schema TO "
                                                     "examora_pupils; GRANT INSERT ON results, "
                                                     "answers TO examora_pupils")));

        // The pupil's program leaves it as it is, still sends its results and is told why
        // there are no server tests. A run of exam mode waits for the exam's columns.
        JournalError opening;
        auto pupilStore = JournalStore::OpenServer(server.settings(older, pupil), &opening);
        ASSERT_TRUE(pupilStore) << opening.message.toStdString();
        QString error;
        EXPECT_EQ(pupilStore->schemaVersion(), from);
        JournalRecord record;
        record.id = NewRecordId();
        record.startedUtc = record.finishedUtc = QDateTime::currentDateTimeUtc();
        EXPECT_EQ(pupilStore->insert(record), InsertOutcome::Inserted)
            << pupilStore->lastError().toStdString();
        JournalRecord examRecord = record;
        examRecord.id = NewRecordId();
        examRecord.end = RunEnd::TimeUp;
        examRecord.examSettings = QStringLiteral("TimeLimitMinutes=5\r\n");
        const InsertOutcome examOutcome = pupilStore->insert(examRecord);
        EXPECT_EQ(examOutcome,
                  from < kExamSchemaVersion ? InsertOutcome::Failed : InsertOutcome::Inserted)
            << pupilStore->lastError().toStdString();
        if (examOutcome == InsertOutcome::Failed) {
            EXPECT_TRUE(pupilStore->lastError().contains(QStringLiteral("программа учителя")))
                << pupilStore->lastError().toStdString();
        }
        EXPECT_FALSE(ClassroomServer::Open(server.settings(older, pupil), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("программа учителя"))) << error.toStdString();
        QString version;
        ASSERT_TRUE(
            server.sql(older, QStringLiteral("SELECT version FROM examora_schema"), &version));
        EXPECT_EQ(version.trimmed(), QString::number(from));

        // The teacher's program upgrades it to the current schema, and publishing works; the
        // exam run then goes.
        auto teacherSide = ClassroomServer::Open(server.settings(older, teacher), &error);
        ASSERT_TRUE(teacherSide) << error.toStdString();
        ASSERT_TRUE(
            server.sql(older, QStringLiteral("SELECT version FROM examora_schema"), &version));
        EXPECT_EQ(version.trimmed(), QString::number(kJournalSchemaVersion));
        EXPECT_EQ(teacherSide->publish(readTest(testPath)), 1)
            << teacherSide->lastError().toStdString();
        EXPECT_TRUE(ClassroomServer::Open(server.settings(older, pupil), &error))
            << error.toStdString();
        pupilStore = JournalStore::OpenServer(server.settings(older, pupil), &opening);
        ASSERT_TRUE(pupilStore) << opening.message.toStdString();
        EXPECT_EQ(pupilStore->insert(examRecord), from < kExamSchemaVersion
                                                      ? InsertOutcome::Inserted
                                                      : InsertOutcome::AlreadyStored);
        QString ends;
        ASSERT_TRUE(server.sql(older,
                               QStringLiteral("SELECT string_agg(run_end, ',' ORDER BY run_end) "
                                              "FROM results"),
                               &ends));
        EXPECT_EQ(ends.trimmed(), QStringLiteral("finished,time_up"));
    }
}

TEST_F(Classroom, ThePublishCommandPublishesAndSaysWhyWhenItCannot) {
    QFile exam(testPath + QStringLiteral(".exam"));
    ASSERT_TRUE(exam.open(QIODevice::WriteOnly));
    exam.write("ShuffleQuestions=1\r\nShowWrongList=0\r\n");
    exam.close();
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        QString says;
    };
    const QStringList where = {QStringLiteral("--host"),     QStringLiteral("127.0.0.1"),
                               QStringLiteral("--port"),     QString::number(server.port()),
                               QStringLiteral("--database"), database};
    const Case cases[] = {
        {"a teacher",
         where + QStringList{QStringLiteral("--user"), teacher, QStringLiteral("--title"),
                             QStringLiteral("Столицы"), testPath},
         0, QStringLiteral("Тест «Столицы» опубликован, версия 1, вопросов: 5.")},
        {"again, with three attempts",
         where + QStringList{QStringLiteral("--user"), teacher, QStringLiteral("--attempts"),
                             QStringLiteral("3"), testPath},
         0, QStringLiteral("версия 2")},
        {"no attempts at all",
         where + QStringList{QStringLiteral("--user"), teacher, QStringLiteral("--attempts"),
                             QStringLiteral("0"), testPath},
         2, QStringLiteral("число попыток «0» не от 1 до 100")},
        {"a pupil", where + QStringList{QStringLiteral("--user"), pupil, testPath}, 1,
         QStringLiteral("сервер не принял тест: у этого пользователя нет прав")},
        {"no such file",
         where + QStringList{QStringLiteral("--user"), teacher,
                             dir.filePath(QStringLiteral("нет.exm"))},
         2, QStringLiteral("Не удалось открыть файл")},
        {"an unknown option",
         {QStringLiteral("--bogus"), testPath},
         2,
         QStringLiteral("неизвестный")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        p.start(QStringLiteral(EXAMORA_PUBLISH), c.arguments);
        ASSERT_TRUE(p.waitForFinished(30000));
        // A pipe gets UTF-8 on every system.
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << out.toStdString();
        EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM test_versions")), 2);
    QString settingsText;
    ASSERT_TRUE(server.sql(database,
                           QStringLiteral("SELECT exam_settings FROM test_versions "
                                          "WHERE version = 1"),
                           &settingsText));
    EXPECT_TRUE(settingsText.contains(QStringLiteral("ShowWrongList=0")));
    EXPECT_EQ(count(QStringLiteral("SELECT attempts FROM test_versions WHERE version = 2")), 3);
}

// Linux only: these restart the server (under Wine it is pgserver-wine's) or keep a silent one
// (POSIX sockets).
#ifndef _WIN32
TEST_F(Classroom, ThirtyPupilsAtOnceWithTheServerRestartedMidway) {
    constexpr int kPupils = 30;
    constexpr int kPauseMs = 250;
    testId = publish(readTest(testPath));
    ASSERT_GT(testId, 0);
    RoomWatcher watcher(settings(teacher), testId);
    std::vector<RoomRow> room;
    QObject::connect(&watcher, &RoomWatcher::changed,
                     [&room](const std::vector<RoomRow>& rows) { room = rows; });

    std::vector<std::unique_ptr<QProcess>> pupils;
    for (int p = 0; p < kPupils; ++p) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(EXAMORA_CLASSROOM_PUPIL),
                       {dir.filePath(QStringLiteral("pupil%1.sqlite").arg(p)),
                        QStringLiteral("127.0.0.1"), QString::number(server.port()), database,
                        pupil, QString::number(testId), QString::number(p),
                        QString::number(kPauseMs)});
        pupils.push_back(std::move(process));
    }
    // Down once the room has begun answering, up again a moment later.
    ASSERT_TRUE(WaitUntil(
        [&] { return count(QStringLiteral("SELECT count(*) FROM run_answers")) >= kPupils; },
        60000));
    ASSERT_TRUE(server.stop()) << server.error().toStdString();
    QThread::msleep(1500);
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    std::map<QString, int> marks;
    for (int p = 0; p < kPupils; ++p) {
        QProcess& process = *pupils[static_cast<std::size_t>(p)];
        ASSERT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 200000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QStringList out = QString::fromLatin1(process.readAllStandardOutput()).split(u' ');
        ASSERT_EQ(out.size(), 3);
        std::vector<int> buttons;
        for (int q = 1; q <= 5; ++q)
            buttons.push_back(1 + (q + p) % 4);
        EXPECT_EQ(out[2].trimmed().toInt(), localResult(testPath, buttons).mark) << p;
        marks[out[0]] = out[2].trimmed().toInt();
    }
    EXPECT_EQ(marks.size(), std::size_t{kPupils});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM runs")), kPupils);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM runs WHERE marked_times = 1")), kPupils);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), kPupils * 5);
    // Each answer as the pupil gave it: none lost, none taken from another question.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers a JOIN runs r ON r.id = "
                                   "a.run_id WHERE a.button = 1 + (a.question_number + "
                                   "substring(r.computer from 3)::integer) % 4")),
              kPupils * 5);
    // The live view heard all of it, through the restart.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return room.size() == std::size_t{kPupils} &&
                   std::all_of(room.begin(), room.end(),
                               [](const RoomRow& r) { return r.finished; });
        },
        30000))
        << room.size();
    for (const RoomRow& r : room) {
        EXPECT_EQ(r.answered, 5);
        EXPECT_EQ(r.mark, marks[r.runId.toString(QUuid::WithoutBraces)]);
    }
}

// The class window lets its watcher go when it closes: never waiting for a server that took the
// connection and says nothing, and the watcher's thread ends while the server is still silent.
TEST(RoomWatcherEnd, LetGoWhileASilentServerHoldsItReturnsAtOnce) {
    test::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    ServerSettings server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = silent.port();
    server.database = QStringLiteral("examora");
    server.user = QStringLiteral("teacher");
    auto watcher = std::make_unique<RoomWatcher>(server, 1);
    WaitUntil([] { return false; }, 200); // its listener is inside the connect by now
    QElapsedTimer clock;
    clock.start();
    watcher.reset();
    // Milliseconds; waiting for the silent server would take its connect limit, seconds.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(WaitForJournalThreads(3000));
    silent.close();
}
#endif

} // namespace
} // namespace examora
