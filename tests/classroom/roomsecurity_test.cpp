// SPDX-License-Identifier: GPL-3.0-or-later
// What a pupil's login can get out of the server, tried with real queries: the key never.
#include "classroomfixture.h"
#include "publishedtest.h"

#include <QUuid>

namespace examora {
namespace {

using test::Answer;
using test::ClassroomTest;

struct RoomSecurity : ClassroomTest {
    std::optional<TestToPublish> published;
    QUuid pupilRun;

    void SetUp() override {
        ClassroomTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        published = ReadTestToPublish(testPath, &error);
        ASSERT_TRUE(published) << error.toStdString();
        auto teacherSide = open(teacher);
        ASSERT_TRUE(teacherSide);
        ASSERT_EQ(teacherSide->publish(*published), 1) << teacherSide->lastError().toStdString();
        testId = teacherSide->tests()->at(0).id;
        // The pupil is in the middle of a run with one answer given.
        auto pupilSide = open(pupil);
        ASSERT_TRUE(pupilSide);
        pupilRun = QUuid::createUuid();
        ASSERT_TRUE(
            pupilSide->startRun(pupilRun, testId, QStringLiteral("Аня"), QStringLiteral("pc1")))
            << pupilSide->lastError().toStdString();
        ASSERT_TRUE(as(pupil, QStringLiteral("SELECT examora.answer(CAST(? AS uuid), 1, 2)"),
                       {pupilRun.toString(QUuid::WithoutBraces)})
                        .ok);
    }

    // Texts that only the key knows: the wrong entries with a right answer filled in.
    std::vector<QString> keyTexts() const {
        std::vector<QString> texts;
        for (const PublishedQuestion& q : published->questions)
            if (!q.wrongEntry.isEmpty() && q.wrongEntry != q.question)
                texts.push_back(q.wrongEntry);
        return texts;
    }
};

TEST_F(RoomSecurity, APupilsLoginIsRefusedEveryWayToTheKeyAndToOthersRuns) {
    const QString run = pupilRun.toString(QUuid::WithoutBraces);
    struct Case {
        const char* what;
        QString sql;
        QVariantList values;
        QStringList setup = {};
    };
    const Case cases[] = {
        {"the key table", QStringLiteral("SELECT * FROM examora_key.answer_key"), {}},
        {"the key table by its bare name",
         QStringLiteral("SELECT * FROM answer_key"),
         {},
         {QStringLiteral("SET search_path = examora_key")}},
        {"a view of its own over the key",
         QStringLiteral("CREATE VIEW public.peek AS SELECT * FROM examora_key.answer_key"),
         {}},
        {"a temporary view over the key",
         QStringLiteral("CREATE TEMP VIEW peek AS SELECT * FROM examora_key.answer_key"),
         {}},
        {"the teachers' room view", QStringLiteral("SELECT * FROM public.examora_room"), {}},
        {"the runs", QStringLiteral("SELECT * FROM public.runs"), {}},
        {"the answers, its own among them", QStringLiteral("SELECT * FROM public.run_answers"), {}},
        {"the questions outside a run", QStringLiteral("SELECT * FROM public.test_questions"), {}},
        {"the versions", QStringLiteral("SELECT * FROM public.test_versions"), {}},
        {"publishing",
         QStringLiteral("INSERT INTO public.published_tests (file_name, title, "
                        "audience, is_open, published_by) VALUES ('x', 'x', '', "
                        "true, 'x')"),
         {}},
        {"closing a test", QStringLiteral("UPDATE public.published_tests SET is_open = false"), {}},
        {"changing its own mark", QStringLiteral("UPDATE public.runs SET mark = 20"), {}},
        {"the audience check called alone", QStringLiteral("SELECT examora.may_take('')"), {}},
        {"replacing a marking function",
         QStringLiteral("CREATE OR REPLACE FUNCTION examora.finish_run(p uuid) RETURNS "
                        "void LANGUAGE sql AS 'SELECT'"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = as(pupil, c.sql, c.values, c.setup);
        EXPECT_FALSE(a.ok) << a.text().toStdString();
        EXPECT_TRUE(a.error.contains(QLatin1String("permission denied")) ||
                    a.error.contains(QLatin1String("does not exist")) ||
                    a.error.contains(QLatin1String("must be owner")))
            << a.error.toStdString();
    }

    // Another pupil's login, with the run's id in hand, gets nothing of it.
    const Case others[] = {
        {"marking it", QStringLiteral("SELECT * FROM examora.finish_run(CAST(? AS uuid))"), {run}},
        {"answering in it", QStringLiteral("SELECT examora.answer(CAST(? AS uuid), 2, 1)"), {run}},
        {"taking its questions over",
         QStringLiteral("SELECT * FROM examora.start_run(CAST(? AS uuid), ?, 'x', 'x')"),
         {run, testId}},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        const Answer a = as(otherPupil, c.sql, c.values);
        EXPECT_FALSE(a.ok) << a.text().toStdString();
        EXPECT_EQ(a.sqlState, QStringLiteral("42501")) << a.error.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM runs WHERE finished_utc IS NULL")), 1);
}

// The functions' source is anybody's to read in pg_proc; it must hold no part of the key.
TEST_F(RoomSecurity, TheFunctionsSourceThatAPupilCanReadHoldsNoKey) {
    const QString sources[] = {
        QStringLiteral("SELECT p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                       "p.pronamespace WHERE n.nspname IN ('public', 'examora', 'examora_key')"),
        QStringLiteral(
            "SELECT pg_get_functiondef(p.oid) FROM pg_proc p JOIN pg_namespace n ON "
            "n.oid = p.pronamespace WHERE n.nspname IN ('public', 'examora', 'examora_key') AND "
            "p.prokind = 'f'"),
        QStringLiteral("SELECT pg_get_viewdef('public.examora_room'::regclass)"),
    };
    const std::vector<QString> key = keyTexts();
    ASSERT_FALSE(key.empty());
    for (const QString& sql : sources) {
        SCOPED_TRACE(sql.toStdString());
        const Answer a = as(pupil, sql);
        ASSERT_TRUE(a.ok) << a.error.toStdString();
        ASSERT_FALSE(a.rows.empty());
        for (const QString& secret : key)
            EXPECT_FALSE(a.text().contains(secret)) << secret.toStdString();
        EXPECT_FALSE(a.text().contains(QStringLiteral("ПАРИЖ")));
    }
    // And the program's own calls hand a pupil no mark of the right answer.
    const Answer questions =
        as(pupil, QStringLiteral("SELECT * FROM examora.start_run(CAST(? AS uuid), ?, 'x', 'x')"),
           {pupilRun.toString(QUuid::WithoutBraces), testId});
    ASSERT_TRUE(questions.ok) << questions.error.toStdString();
    ASSERT_EQ(questions.rows.size(), published->questions.size());
    EXPECT_FALSE(questions.text().contains(QLatin1Char('`')));
    for (const QString& secret : key)
        EXPECT_FALSE(questions.text().contains(secret));
}

// A pupil cannot make the marking function run its own code in place of the system's.
TEST_F(RoomSecurity, APupilsTemporaryObjectsDoNotReachTheMarking) {
    const QString run = pupilRun.toString(QUuid::WithoutBraces);
    const QStringList setup = {
        QStringLiteral("CREATE TEMP TABLE runs (id uuid, login text)"),
        QStringLiteral("CREATE FUNCTION pg_temp.floor(double precision) RETURNS double "
                       "precision LANGUAGE sql AS 'SELECT 20.0::float8'"),
        QStringLiteral("CREATE FUNCTION pg_temp.least(integer, integer) RETURNS integer "
                       "LANGUAGE sql AS 'SELECT 20'"),
        QStringLiteral("SET search_path = pg_temp, public"),
    };
    const Answer a = as(pupil,
                        QStringLiteral("SELECT examora.answer(CAST(? AS uuid), q, 1) FROM "
                                       "generate_series(2, 5) q"),
                        {run}, setup);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    const Answer marked = as(
        pupil, QStringLiteral("SELECT * FROM examora.finish_run(CAST(? AS uuid))"), {run}, setup);
    ASSERT_TRUE(marked.ok) << marked.error.toStdString();
    // Answered 2, 1, 1, 1, 1: each one wrong.
    EXPECT_EQ(count(QStringLiteral("SELECT mark FROM runs")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT correct_count FROM runs")), 0);
}

} // namespace
} // namespace examora
