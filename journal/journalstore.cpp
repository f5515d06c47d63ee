#include "journalstore.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace examora {
namespace {

QString newConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("examora-journal-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describe(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // libpq splits its messages over indented lines; one line reads better in a window.
    return text.simplified();
}

// SQLite's primary result code of an error, 0 when there is none.
int sqliteCode(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : 0;
}

constexpr int kSqliteCorrupt = 11, kSqliteCantOpen = 14, kSqliteNotADb = 26;

QString timeText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// SQLite holds the times as written by TimeText; reading that one form by hand is several
// times faster than the general ISO parser, which a journal of 100,000 rows notices.
QDateTime timeValue(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toUTC();
    const QString s = v.toString();
    if (s.size() == 24 && s[4] == u'-' && s[7] == u'-' && s[10] == u'T' && s[13] == u':' &&
        s[16] == u':' && s[19] == u'.' && s[23] == u'Z') {
        auto num = [&s](int at, int len) {
            int n = 0;
            for (int i = at; i < at + len; ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(num(0, 4), num(5, 2), num(8, 2));
        const int h = num(11, 2), m = num(14, 2), sec = num(17, 2), ms = num(20, 3);
        if (date.isValid() && h >= 0 && h < 24 && m >= 0 && m < 60 && sec >= 0 && sec < 60 &&
            ms >= 0) {
            const qint64 day = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
            return QDateTime::fromMSecsSinceEpoch(
                ((day * 24 + h) * 60 + m) * 60000LL + sec * 1000LL + ms, Qt::UTC);
        }
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs).toUTC();
}

// A null QString would be bound as NULL; the journal keeps "not known" as an empty text.
QVariant textValue(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

const char kColumns[] = "id, started_utc, started_offset, finished_utc, finished_offset, "
                        "test_file_name, test_path, test_sha256, question_count, correct_count, "
                        "mark, max_mark, login, computer, pupil_name, program_version, "
                        "run_end, exam_settings, order_seed";

void readColumns(const QSqlQuery& q, JournalRecord& r) {
    r.id = QUuid::fromString(q.value(0).toString());
    r.startedUtc = timeValue(q.value(1));
    r.startedOffset = q.value(2).toInt();
    r.finishedUtc = timeValue(q.value(3));
    r.finishedOffset = q.value(4).toInt();
    r.testFileName = q.value(5).toString();
    r.testPath = q.value(6).toString();
    r.testSha256 = q.value(7).toString();
    r.questionCount = q.value(8).toInt();
    r.correctCount = q.value(9).toInt();
    r.mark = q.value(10).toInt();
    r.maxMark = q.value(11).toInt();
    r.login = q.value(12).toString();
    r.computer = q.value(13).toString();
    r.pupilName = q.value(14).toString();
    r.programVersion = q.value(15).toString();
    r.end = RunEndFromText(q.value(16).toString());
    r.examSettings = q.value(17).toString();
    r.orderSeed = q.value(18).toString();
}

// A run in progress, kept whole in one row: it is only ever read back whole, by this computer.
QString openRunText(const JournalRecord& r) {
    QJsonArray answers;
    for (const JournalAnswer& a : r.answers)
        answers.append(
            QJsonArray{a.questionNumber, a.button, a.right, a.shownNumber, a.shownButton});
    const QJsonObject o{
        {QStringLiteral("id"), idText(r.id)},
        {QStringLiteral("started"), timeText(r.startedUtc)},
        {QStringLiteral("startedOffset"), r.startedOffset},
        {QStringLiteral("finished"), timeText(r.finishedUtc)},
        {QStringLiteral("finishedOffset"), r.finishedOffset},
        {QStringLiteral("testFileName"), r.testFileName},
        {QStringLiteral("testPath"), r.testPath},
        {QStringLiteral("testSha256"), r.testSha256},
        {QStringLiteral("questionCount"), r.questionCount},
        {QStringLiteral("correctCount"), r.correctCount},
        {QStringLiteral("mark"), r.mark},
        {QStringLiteral("maxMark"), r.maxMark},
        {QStringLiteral("wrongList"), r.wrongList},
        {QStringLiteral("login"), r.login},
        {QStringLiteral("computer"), r.computer},
        {QStringLiteral("pupilName"), r.pupilName},
        {QStringLiteral("programVersion"), r.programVersion},
        {QStringLiteral("end"), RunEndText(r.end)},
        {QStringLiteral("examSettings"), r.examSettings},
        {QStringLiteral("orderSeed"), r.orderSeed},
        {QStringLiteral("answers"), answers},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<JournalRecord> openRunRecord(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    auto str = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    auto num = [&o](const char* key) { return o.value(QLatin1String(key)).toInt(); };
    JournalRecord r;
    r.id = QUuid::fromString(str("id"));
    if (r.id.isNull())
        return std::nullopt;
    r.startedUtc = timeValue(str("started"));
    r.startedOffset = num("startedOffset");
    r.finishedUtc = timeValue(str("finished"));
    r.finishedOffset = num("finishedOffset");
    r.testFileName = str("testFileName");
    r.testPath = str("testPath");
    r.testSha256 = str("testSha256");
    r.questionCount = num("questionCount");
    r.correctCount = num("correctCount");
    r.mark = num("mark");
    r.maxMark = num("maxMark");
    r.wrongList = str("wrongList");
    r.login = str("login");
    r.computer = str("computer");
    r.pupilName = str("pupilName");
    r.programVersion = str("programVersion");
    r.end = RunEndFromText(str("end"));
    r.examSettings = str("examSettings");
    r.orderSeed = str("orderSeed");
    for (const auto& v : o.value(QLatin1String("answers")).toArray()) {
        const QJsonArray a = v.toArray();
        r.answers.push_back(
            {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toBool(), a.at(3).toInt(), a.at(4).toInt()});
    }
    return r;
}

struct LocalTry {
    std::unique_ptr<JournalStore> store;
    QString error;
    bool damaged = false;
};

// The service name goes into libpq's option string, where a blank or quote would end it.
bool plainServiceName(const QString& s) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(s).hasMatch();
}

bool looksLikeLoginRefused(const QString& text) {
    return text.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("authentication"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("pg_hba.conf"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("role \""), Qt::CaseInsensitive);
}

} // namespace

JournalStore::JournalStore(Dialect dialect, const QString& connectionName)
    : m_dialect(dialect), m_connectionName(connectionName) {}

JournalStore::~JournalStore() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool JournalStore::fail(const QSqlQuery& q) {
    return fail(describe(q.lastError()));
}

bool JournalStore::fail(const QString& text) {
    m_lastError = text;
    return false;
}

bool JournalStore::exec(const QString& sql) {
    QSqlQuery q(m_db);
    return q.exec(sql) || fail(q);
}

void JournalStore::rollback() {
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

std::unique_ptr<JournalStore> JournalStore::OpenLocal(const QString& path, QString* error,
                                                      LocalOpenReport* report, bool mayMoveAside) {
    auto attempt = [&path]() {
        LocalTry t;
        const QFileInfo info(path);
        if (info.isDir()) {
            t.error = QStringLiteral("на месте файла журнала лежит папка");
            t.damaged = true;
            return t;
        }
        const bool existed = info.exists() && info.size() > 0;
        std::unique_ptr<JournalStore> s(new JournalStore(Dialect::Sqlite, newConnectionName()));
        s->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s->m_connectionName);
        if (!s->m_db.isValid()) {
            t.error = QStringLiteral("драйвер SQLite (QSQLITE) не установлен");
            return t;
        }
        s->m_db.setDatabaseName(path);
        s->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        auto failed = [&](const QSqlError& e) -> LocalTry {
            t.error = describe(e);
            const int code = sqliteCode(e);
            // Busy or locked is someone else writing, never a reason to move the file.
            t.damaged = existed && (code == kSqliteCorrupt || code == kSqliteNotADb ||
                                    code == kSqliteCantOpen);
            return std::move(t);
        };
        if (!s->m_db.open())
            return failed(s->m_db.lastError());
        QSqlQuery q(s->m_db);
        // Qt reads text as UTF-16: stored so, a large journal is read without converting.
        if (!existed && !q.exec(QStringLiteral("PRAGMA encoding = 'UTF-16le'")))
            return failed(q.lastError());
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            return failed(q.lastError());
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
            return failed(q.lastError());
        // Reading a large journal through the page cache costs a system call per page.
        q.exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
        if (existed) {
            if (!q.exec(QStringLiteral("PRAGMA quick_check")))
                return failed(q.lastError());
            if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
                t.error = QStringLiteral("проверка файла: ") + q.value(0).toString();
                t.damaged = true;
                return t;
            }
        }
        q.finish();
        const SchemaOutcome schema = MigrateJournalSchema(s->m_db, Dialect::Sqlite);
        if (schema.state == SchemaState::Newer) {
            t.error = QStringLiteral("журнал записан более новой версией программы (схема %1, "
                                     "эта программа знает %2)")
                          .arg(schema.foundVersion)
                          .arg(kJournalSchemaVersion);
            return t;
        }
        if (schema.state == SchemaState::Failed) {
            // The version pragma reads the header: a file that is no database fails here.
            QSqlQuery probe(s->m_db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")))
                return failed(probe.lastError());
            t.error = schema.error;
            return t;
        }
        t.store = std::move(s);
        return t;
    };

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку журнала «%1».").arg(folder);
        return nullptr;
    }
    LocalTry first = attempt();
    if (first.store)
        return std::move(first.store);
    if (!first.damaged || !mayMoveAside) {
        if (error)
            *error = QStringLiteral("Журнал «%1» не открывается: %2.").arg(path, first.error);
        return nullptr;
    }
    // Keep the damaged file for whoever wants to look at it; start afresh beside it.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, aside) && !QDir().rename(path, aside)) {
        if (error)
            *error = QStringLiteral("Журнал «%1» повреждён (%2), и его не удалось отложить в "
                                    "сторону.")
                         .arg(path, first.error);
        return nullptr;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, aside + QLatin1String(suffix));
    }
    LocalTry second = attempt();
    if (!second.store) {
        if (error)
            *error = QStringLiteral("Журнал «%1» повреждён и сохранён как «%2», но новый журнал "
                                    "начать не удалось: %3.")
                         .arg(path, aside, second.error);
        return nullptr;
    }
    if (report) {
        report->movedTo = aside;
        report->notice = QStringLiteral("Файл журнала «%1» повреждён или не читается (%2). Он "
                                        "сохранён как «%3», начат новый журнал.")
                             .arg(path, first.error, aside);
    }
    return std::move(second.store);
}

bool JournalStore::ServerDriverAvailable() {
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

std::unique_ptr<JournalStore> JournalStore::OpenServer(const ServerSettings& server, QString* error,
                                                       bool createSchema) {
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return nullptr;
    };
    if (!server.service.isEmpty() && !plainServiceName(server.service))
        return refuse(QStringLiteral("Имя службы «%1» может содержать только латинские буквы, "
                                     "цифры, точку, дефис и подчёркивание.")
                          .arg(server.service));
    std::unique_ptr<JournalStore> s(new JournalStore(Dialect::Postgres, newConnectionName()));
    s->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), s->m_connectionName);
    if (!s->m_db.isValid())
        return refuse(QStringLiteral("Драйвер PostgreSQL (QPSQL) не установлен."));
    if (!server.host.isEmpty()) {
        s->m_db.setHostName(server.host);
        s->m_db.setPort(server.port);
    }
    s->m_db.setDatabaseName(server.database);
    s->m_db.setUserName(server.user);
    QString options = QStringLiteral("connect_timeout=%1;application_name=Examora")
                          .arg(std::max(1, server.connectTimeoutSeconds));
    if (!server.service.isEmpty())
        options += QStringLiteral(";service=") + server.service;
    s->m_db.setConnectOptions(options);
    const QString where = server.service.isEmpty()
                              ? QStringLiteral("%1:%2").arg(server.host).arg(server.port)
                              : QStringLiteral("служба «%1»").arg(server.service);
    if (!s->m_db.open()) {
        const QString why = describe(s->m_db.lastError());
        if (looksLikeLoginRefused(why))
            return refuse(QStringLiteral("Сервер журнала (%1) не принял вход пользователя «%2»: "
                                         "%3. Examora не хранит пароль: укажите его в ~/.pgpass "
                                         "или в службе pg_service.conf.")
                              .arg(where, server.user, why));
        return refuse(QStringLiteral("Нет связи с сервером журнала (%1): %2").arg(where, why));
    }
    if (!createSchema) {
        QString why;
        const int version = JournalSchemaVersion(s->m_db, Dialect::Postgres, &why);
        if (version < 0)
            return refuse(QStringLiteral("Журнал на сервере не читается: %1").arg(why));
        if (version == 0)
            return refuse(QStringLiteral("На сервере нет журнала Examora."));
    }
    const SchemaOutcome schema = MigrateJournalSchema(s->m_db, Dialect::Postgres);
    if (schema.state == SchemaState::Newer)
        return refuse(QStringLiteral("Журнал на сервере создан более новой версией Examora "
                                     "(схема %1, эта программа знает %2). На сервер ничего не "
                                     "записывается, результаты остаются на этом компьютере.")
                          .arg(schema.foundVersion)
                          .arg(kJournalSchemaVersion));
    if (schema.state == SchemaState::Failed)
        return refuse(QStringLiteral("Не удалось подготовить журнал на сервере: %1. Создайте его "
                                     "сценарием examora-journal.sql.")
                          .arg(schema.error));
    return s;
}

InsertOutcome JournalStore::insert(const JournalRecord& r, bool queueForServer) {
    m_lastError.clear();
    if (!exec(m_dialect == Dialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                           : QStringLiteral("BEGIN")))
        return InsertOutcome::Failed;
    auto abort = [this](const QSqlQuery& q) {
        fail(q);
        rollback();
        return InsertOutcome::Failed;
    };
    const QString id = idText(r.id);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO results (%1) VALUES "
                             "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT DO NOTHING")
                  .arg(QLatin1String(kColumns) + QStringLiteral(", wrong_list")));
    for (const QVariant& v : {QVariant(id),
                              QVariant(timeText(r.startedUtc)),
                              QVariant(r.startedOffset),
                              QVariant(timeText(r.finishedUtc)),
                              QVariant(r.finishedOffset),
                              textValue(r.testFileName),
                              textValue(r.testPath),
                              textValue(r.testSha256),
                              QVariant(r.questionCount),
                              QVariant(r.correctCount),
                              QVariant(r.mark),
                              QVariant(r.maxMark),
                              textValue(r.login),
                              textValue(r.computer),
                              textValue(r.pupilName),
                              textValue(r.programVersion),
                              QVariant(RunEndText(r.end)),
                              textValue(r.examSettings),
                              textValue(r.orderSeed),
                              textValue(r.wrongList)})
        q.addBindValue(v);
    if (!q.exec())
        return abort(q);
    const bool inserted = q.numRowsAffected() == 1;
    if (inserted && !r.answers.empty()) {
        QSqlQuery a(m_db);
        a.prepare(
            QStringLiteral("INSERT INTO answers (result_id, question_number, button, "
                           "is_right, shown_number, shown_button) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const JournalAnswer& answer : r.answers) {
            a.bindValue(0, id);
            a.bindValue(1, answer.questionNumber);
            a.bindValue(2, answer.button);
            a.bindValue(3, answer.right);
            a.bindValue(4, answer.shownNumber);
            a.bindValue(5, answer.shownButton);
            if (!a.exec())
                return abort(a);
        }
    }
    // A run kept while it went on ends with its record.
    if (m_dialect == Dialect::Sqlite) {
        QSqlQuery open(m_db);
        open.prepare(QStringLiteral("DELETE FROM open_runs WHERE id = ?"));
        open.addBindValue(id);
        if (!open.exec())
            return abort(open);
    }
    if (queueForServer) {
        QSqlQuery o(m_db);
        o.prepare(
            QStringLiteral("INSERT INTO outbox (result_id) VALUES (?) ON CONFLICT DO NOTHING"));
        o.addBindValue(id);
        if (!o.exec())
            return abort(o);
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        rollback();
        return InsertOutcome::Failed;
    }
    return inserted ? InsertOutcome::Inserted : InsertOutcome::AlreadyStored;
}

std::optional<std::vector<JournalRecord>> JournalStore::list() {
    std::vector<JournalRecord> rows;
    {
        // Room for all at once: growing a vector of 100,000 records moves them again and again.
        QSqlQuery count(m_db);
        if (count.exec(QStringLiteral("SELECT count(*) FROM results")) && count.next())
            rows.reserve(static_cast<std::size_t>(count.value(0).toLongLong()));
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, finished_utc, finished_offset, test_file_name, "
                               "question_count, correct_count, mark, max_mark, login, computer, "
                               "pupil_name, test_sha256, test_path, run_end FROM results"))) {
        fail(q);
        return std::nullopt;
    }
    while (q.next()) {
        JournalRecord& r = rows.emplace_back();
        r.id = QUuid::fromString(q.value(0).toString());
        r.finishedUtc = timeValue(q.value(1));
        r.finishedOffset = q.value(2).toInt();
        r.testFileName = q.value(3).toString();
        r.questionCount = q.value(4).toInt();
        r.correctCount = q.value(5).toInt();
        r.mark = q.value(6).toInt();
        r.maxMark = q.value(7).toInt();
        r.login = q.value(8).toString();
        r.computer = q.value(9).toString();
        r.pupilName = q.value(10).toString();
        r.testSha256 = q.value(11).toString();
        r.testPath = q.value(12).toString();
        r.end = RunEndFromText(q.value(13).toString());
    }
    if (q.lastError().isValid()) {
        fail(q);
        return std::nullopt;
    }
    // Sorted here: a plain scan and a sort in memory beat walking the index row by row.
    std::vector<std::pair<qint64, std::size_t>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].finishedUtc.toMSecsSinceEpoch(), i);
    std::sort(order.begin(), order.end(), [&rows](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return rows[a.second].id.toString() > rows[b.second].id.toString();
    });
    std::vector<JournalRecord> sorted;
    sorted.reserve(rows.size());
    for (const auto& [time, i] : order)
        sorted.push_back(std::move(rows[i]));
    return sorted;
}

std::optional<JournalRecord> JournalStore::details(const QUuid& id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1, wrong_list FROM results WHERE id = ?")
                  .arg(QLatin1String(kColumns)));
    q.addBindValue(idText(id));
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    if (!q.next()) {
        fail(QStringLiteral("запись не найдена"));
        return std::nullopt;
    }
    JournalRecord r;
    readColumns(q, r);
    r.wrongList = q.value(19).toString();
    QSqlQuery a(m_db);
    a.prepare(QStringLiteral("SELECT question_number, button, is_right, shown_number, "
                             "shown_button FROM answers WHERE result_id = ? "
                             "ORDER BY question_number"));
    a.addBindValue(idText(id));
    if (!a.exec()) {
        fail(a);
        return std::nullopt;
    }
    while (a.next())
        r.answers.push_back({a.value(0).toInt(), a.value(1).toInt(), a.value(2).toBool(),
                             a.value(3).toInt(), a.value(4).toInt()});
    return r;
}

bool JournalStore::remove(const std::vector<QUuid>& ids) {
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    QSqlQuery answers(m_db), results(m_db);
    answers.prepare(QStringLiteral("DELETE FROM answers WHERE result_id = ?"));
    results.prepare(QStringLiteral("DELETE FROM results WHERE id = ?"));
    for (const QUuid& id : ids) {
        answers.addBindValue(idText(id));
        results.addBindValue(idText(id));
        if (!answers.exec() || !results.exec()) {
            fail(answers.lastError().isValid() ? answers : results);
            rollback();
            return false;
        }
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        rollback();
        return false;
    }
    return true;
}

std::optional<std::vector<JournalRecord>> JournalStore::versionAnswers(const QString& sha256) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // No ORDER BY: sorted by result, SQLite would walk every answer of the journal; grouped
    // here instead, it walks the results and looks up the answers of those that match.
    q.prepare(QStringLiteral("SELECT a.result_id, a.question_number, a.button, a.is_right"
                             " FROM results r JOIN answers a ON a.result_id = r.id"
                             " WHERE r.test_sha256 = ?"));
    q.addBindValue(sha256);
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<JournalRecord> runs;
    QHash<QString, std::size_t> at;
    while (q.next()) {
        const QString id = q.value(0).toString();
        auto found = at.constFind(id);
        if (found == at.constEnd()) {
            found = at.insert(id, runs.size());
            runs.emplace_back().id = QUuid::fromString(id);
        }
        runs[*found].answers.push_back(
            {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toBool()});
    }
    if (q.lastError().isValid()) {
        fail(q);
        return std::nullopt;
    }
    return runs;
}

std::optional<std::vector<QUuid>> JournalStore::outbox(int limit) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT o.result_id FROM outbox o JOIN results r ON r.id = "
                             "o.result_id ORDER BY r.finished_utc, o.result_id LIMIT ?"));
    q.addBindValue(limit);
    if (!q.exec()) {
        fail(q);
        return std::nullopt;
    }
    std::vector<QUuid> ids;
    while (q.next())
        ids.push_back(QUuid::fromString(q.value(0).toString()));
    return ids;
}

int JournalStore::outboxCount() {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM outbox")) || !q.next()) {
        fail(q);
        return -1;
    }
    return q.value(0).toInt();
}

bool JournalStore::dropFromOutbox(const QUuid& id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM outbox WHERE result_id = ?"));
    q.addBindValue(idText(id));
    return q.exec() || fail(q);
}

bool JournalStore::keepOpenRun(const JournalRecord& record, qint64 usedMs) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO open_runs (id, used_ms, record) VALUES (?, ?, ?) "
                             "ON CONFLICT (id) DO UPDATE SET used_ms = excluded.used_ms, "
                             "record = excluded.record"));
    q.addBindValue(idText(record.id));
    q.addBindValue(usedMs);
    q.addBindValue(openRunText(record));
    return q.exec() || fail(q);
}

std::optional<std::vector<OpenRun>> JournalStore::openRuns() {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT used_ms, record FROM open_runs ORDER BY id"))) {
        fail(q);
        return std::nullopt;
    }
    std::vector<OpenRun> runs;
    while (q.next()) {
        // A row this program cannot read is no run it could go on with.
        if (auto record = openRunRecord(q.value(1).toString()))
            runs.push_back({std::move(*record), q.value(0).toLongLong()});
    }
    return runs;
}

bool JournalStore::dropOpenRun(const QUuid& id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM open_runs WHERE id = ?"));
    q.addBindValue(idText(id));
    return q.exec() || fail(q);
}

void JournalStore::limitPagesForTest(int pages) {
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

} // namespace examora
