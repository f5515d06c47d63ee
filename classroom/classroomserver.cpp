// SPDX-License-Identifier: GPL-3.0-or-later
#include "classroomserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace examora {
namespace {

QString describe(const QSqlError& e) {
    // The server's refusal of rights is said in Russian; the functions' own words are Russian
    // already, without libpq's "ERROR:" in front and the state code or the server's English
    // CONTEXT lines after them.
    if (e.nativeErrorCode() == QLatin1String("42501") &&
        e.databaseText().contains(QLatin1String("permission denied")))
        return QStringLiteral("у этого пользователя нет прав на это (их дают группы "
                              "examora_teachers и examora_pupils)");
    static const QRegularExpression decoration(
        QStringLiteral("^(ERROR|FATAL):\\s*|\\s*CONTEXT:.*$|\\s*\\([0-9A-Z]{5}\\)$"));
    QString text = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).simplified();
    return text.remove(decoration);
}

// A null QString would be bound as NULL; "none" is an empty text on the server.
QVariant textValue(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

// PostgreSQL's array literal of the right buttons: our own integers, bound as one text.
QString arrayText(const std::vector<int>& buttons) {
    QStringList parts;
    for (const int b : buttons)
        parts << QString::number(b);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

std::optional<ServerResult> ParseServerResult(const QString& reply) {
    const QJsonArray rows = QJsonDocument::fromJson(reply.toUtf8()).array();
    if (rows.size() != 1 || !rows[0].isObject())
        return std::nullopt;
    const QJsonObject row = rows[0].toObject();
    ServerResult r;
    r.correctCount = row.value(QLatin1String("correct_count")).toInt();
    r.questionCount = row.value(QLatin1String("question_count")).toInt();
    r.mark = row.value(QLatin1String("mark")).toInt();
    r.maxMark = row.value(QLatin1String("max_mark")).toInt(20);
    r.wrongList = row.value(QLatin1String("wrong_list")).toString();
    r.end = RunEndFromText(row.value(QLatin1String("run_end")).toString());
    // "QUESTION:BUTTON,BUTTON;..."
    const QString keys = row.value(QLatin1String("wrong_keys")).toString();
    for (const QString& entry : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        std::vector<int>& buttons = r.wrongKeys[entry.section(QLatin1Char(':'), 0, 0).toInt()];
        for (const QString& b :
             entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            buttons.push_back(b.toInt());
    }
    return r;
}

ClassroomServer::ClassroomServer(std::unique_ptr<JournalStore> store) : m_store(std::move(store)) {}

std::unique_ptr<ClassroomServer> ClassroomServer::Open(const ServerSettings& server,
                                                       QString* error) {
    JournalError why;
    auto store = JournalStore::OpenServer(server, &why, false);
    if (!store) {
        // The driver's own words stay out of the window's one line.
        *error = why.message;
        return nullptr;
    }
    // A server test is given with its exam rules and attempts, or not at all.
    if (store->schemaVersion() < kServerExamSchemaVersion) {
        *error =
            QStringLiteral("На сервере пока нет места для тестов: %1").arg(store->schemaNote());
        return nullptr;
    }
    return std::unique_ptr<ClassroomServer>(new ClassroomServer(std::move(store)));
}

bool ClassroomServer::fail(const QSqlQuery& q) {
    m_error = describe(q.lastError());
    return false;
}

bool ClassroomServer::exec(const QString& sql) {
    QSqlQuery q(m_store->database());
    return q.exec(sql) || fail(q);
}

int ClassroomServer::publish(const TestToPublish& test) {
    m_error.clear();
    if (!exec(QStringLiteral("BEGIN")))
        return 0;
    QSqlDatabase& db = m_store->database();
    auto abort = [this](const QSqlQuery& q) {
        fail(q);
        exec(QStringLiteral("ROLLBACK"));
        return 0;
    };
    // Publishing again reopens the test; the row lock orders two teachers publishing at once.
    QSqlQuery t(db);
    t.prepare(QStringLiteral(
        "INSERT INTO public.published_tests (file_name, title, audience, is_open, published_by) "
        "VALUES (?, ?, ?, true, session_user) ON CONFLICT (file_name) DO UPDATE SET "
        "title = EXCLUDED.title, audience = EXCLUDED.audience, is_open = true, "
        "published_by = EXCLUDED.published_by RETURNING id"));
    t.addBindValue(textValue(test.fileName));
    t.addBindValue(textValue(test.title));
    t.addBindValue(textValue(test.audience));
    if (!t.exec() || !t.next())
        return abort(t);
    const qint64 testId = t.value(0).toLongLong();
    QSqlQuery v(db);
    v.prepare(QStringLiteral(
        "INSERT INTO public.test_versions (test_id, version, published_utc, test_sha256, "
        "question_count, exam_settings, show_wrong_list, time_limit_minutes, attempts) SELECT ?, "
        "coalesce(max(version), 0) + 1, now(), ?, ?, ?, ?, ?, ? FROM public.test_versions WHERE "
        "test_id = ? RETURNING id, version"));
    v.addBindValue(testId);
    v.addBindValue(textValue(test.sha256));
    v.addBindValue(static_cast<int>(test.questions.size()));
    v.addBindValue(textValue(test.examSettings));
    v.addBindValue(test.showWrongList);
    v.addBindValue(test.timeLimitMinutes);
    v.addBindValue(test.attempts);
    v.addBindValue(testId);
    if (!v.exec() || !v.next())
        return abort(v);
    const qint64 versionId = v.value(0).toLongLong();
    const int version = v.value(1).toInt();
    QSqlQuery q(db), k(db);
    q.prepare(QStringLiteral("INSERT INTO public.test_questions (version_id, question_number, "
                             "info, question, answer1, answer2, answer3, answer4) VALUES "
                             "(?, ?, ?, ?, ?, ?, ?, ?)"));
    k.prepare(QStringLiteral("INSERT INTO examora_key.answer_key (version_id, question_number, "
                             "right_buttons, wrong_entry) VALUES (?, ?, CAST(? AS integer[]), ?)"));
    for (const PublishedQuestion& question : test.questions) {
        q.addBindValue(versionId);
        q.addBindValue(question.number);
        q.addBindValue(textValue(question.info));
        q.addBindValue(textValue(question.question));
        for (const QString& answer : question.answers)
            q.addBindValue(textValue(answer));
        if (!q.exec())
            return abort(q);
        k.addBindValue(versionId);
        k.addBindValue(question.number);
        k.addBindValue(arrayText(question.rightButtons));
        k.addBindValue(textValue(question.wrongEntry));
        if (!k.exec())
            return abort(k);
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        exec(QStringLiteral("ROLLBACK"));
        return 0;
    }
    return version;
}

bool ClassroomServer::setOpen(qint64 testId, bool open) {
    QSqlQuery q(m_store->database());
    q.prepare(QStringLiteral("UPDATE public.published_tests SET is_open = ? WHERE id = ?"));
    q.addBindValue(open);
    q.addBindValue(testId);
    if (!q.exec())
        return fail(q);
    if (q.numRowsAffected() != 1) {
        m_error = QStringLiteral("Такого теста на сервере нет.");
        return false;
    }
    return true;
}

std::optional<std::vector<PublishedTestInfo>> ClassroomServer::tests() {
    QSqlQuery q(m_store->database());
    if (!q.exec(QStringLiteral(
            "SELECT t.id, t.title, t.file_name, t.audience, t.is_open, v.version, "
            "v.question_count FROM public.published_tests t JOIN public.test_versions v ON "
            "v.test_id = t.id AND v.version = (SELECT max(w.version) FROM public.test_versions "
            "w WHERE w.test_id = t.id) ORDER BY t.title, t.id"))) {
        fail(q);
        return std::nullopt;
    }
    std::vector<PublishedTestInfo> tests;
    while (q.next())
        tests.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toBool(), q.value(5).toInt(),
                         q.value(6).toInt()});
    return tests;
}

std::optional<std::vector<RoomRow>> ClassroomServer::room(qint64 testId) {
    QSqlQuery q(m_store->database());
    q.prepare(QStringLiteral(
        "SELECT run_id, version, pupil_name, computer, login, answered, question_count, "
        "finished_utc IS NOT NULL, coalesce(mark, 0), started_utc, coalesce(run_end, '') FROM "
        "public.examora_room "
        "WHERE test_id = ? ORDER BY started_utc, run_id"));
    q.addBindValue(testId);
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<RoomRow> rows;
    while (q.next()) {
        RoomRow& r = rows.emplace_back();
        r.runId = QUuid::fromString(q.value(0).toString());
        r.version = q.value(1).toInt();
        r.pupilName = q.value(2).toString();
        r.computer = q.value(3).toString();
        r.login = q.value(4).toString();
        r.answered = q.value(5).toInt();
        r.questionCount = q.value(6).toInt();
        r.finished = q.value(7).toBool();
        r.mark = q.value(8).toInt();
        r.startedUtc = q.value(9).toDateTime().toUTC();
        r.end = RunEndFromText(q.value(10).toString());
    }
    return rows;
}

std::optional<std::vector<PublishedTestInfo>> ClassroomServer::openTests() {
    QSqlQuery q(m_store->database());
    if (!q.exec(QStringLiteral(
            "SELECT test_id, title, version, question_count FROM examora.open_tests()"))) {
        fail(q);
        return std::nullopt;
    }
    std::vector<PublishedTestInfo> tests;
    while (q.next()) {
        PublishedTestInfo& t = tests.emplace_back();
        t.id = q.value(0).toLongLong();
        t.title = q.value(1).toString();
        t.version = q.value(2).toInt();
        t.questionCount = q.value(3).toInt();
    }
    return tests;
}

std::optional<StartedRun> ClassroomServer::startRun(const QUuid& runId, qint64 testId,
                                                    const QString& pupil, const QString& computer) {
    QSqlQuery q(m_store->database());
    q.prepare(QStringLiteral("SELECT version, question_number, info, question, answer1, answer2, "
                             "answer3, answer4, exam_settings FROM "
                             "examora.start_run(CAST(? AS uuid), ?, ?, ?)"));
    q.addBindValue(idText(runId));
    q.addBindValue(testId);
    q.addBindValue(textValue(pupil));
    q.addBindValue(textValue(computer));
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    StartedRun run;
    while (q.next()) {
        run.version = q.value(0).toInt();
        PublishedQuestion& question = run.questions.emplace_back();
        question.number = q.value(1).toInt();
        question.info = q.value(2).toString();
        question.question = q.value(3).toString();
        for (int i = 0; i < 4; ++i)
            question.answers[static_cast<std::size_t>(i)] = q.value(4 + i).toString();
        run.examSettings = q.value(8).toString();
    }
    if (run.questions.empty()) {
        m_error = QStringLiteral("Сервер не прислал вопросов теста.");
        return std::nullopt;
    }
    return run;
}

std::optional<std::vector<std::pair<int, int>>> ClassroomServer::runAnswers(const QUuid& runId) {
    QSqlQuery q(m_store->database());
    q.prepare(
        QStringLiteral("SELECT question_number, button FROM examora.run_answers(CAST(? AS uuid))"));
    q.addBindValue(idText(runId));
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<std::pair<int, int>> answers;
    while (q.next())
        answers.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    return answers;
}

} // namespace examora
