// SPDX-License-Identifier: GPL-3.0-or-later
#include "classroomfixture.h"

#include "cp1251.h"
#include "testfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace examora::test {
namespace {

QString randomPassword() {
    QString p;
    for (int i = 0; i < 24; ++i)
        p += QLatin1Char(static_cast<char>('a' + QRandomGenerator::global()->bounded(26)));
    return p;
}

std::string cp1251(const QString& s) {
    std::string out;
    for (const QChar c : s)
        out.push_back(static_cast<char>(Utf16ToCp1251(c.unicode()).value_or('?')));
    return out;
}

} // namespace

QString Answer::text() const {
    QString all;
    for (const auto& row : rows)
        for (const QVariant& v : row)
            all += v.toString() + QLatin1Char('\n');
    return all;
}

void ClassroomTest::SetUp() {
    ASSERT_TRUE(server.ensureStarted()) << server.error().toStdString();
    database = server.createDatabase();
    ASSERT_FALSE(database.isEmpty()) << server.error().toStdString();
    ASSERT_TRUE(server.psql(database, {QStringLiteral("-f"), QStringLiteral(EXAMORA_JOURNAL_SQL)}))
        << server.error().toStdString();
    pupil = database + QStringLiteral("_pupil");
    otherPupil = database + QStringLiteral("_other");
    teacher = database + QStringLiteral("_teacher");
    const QString file = dir.filePath(QStringLiteral("pgpass"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString roles;
    for (const auto& [user, group] :
         {std::pair{pupil, "examora_pupils"}, std::pair{otherPupil, "examora_pupils"},
          std::pair{teacher, "examora_teachers"}}) {
        const QString password = randomPassword();
        roles += QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE %3; ")
                     .arg(user, password, QLatin1String(group));
        f.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                    .arg(server.port())
                    .arg(user, password)
                    .toUtf8());
    }
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", QFile::encodeName(file));
    ASSERT_TRUE(server.sql(database, roles)) << server.error().toStdString();
    testPath = writeSampleTest(QStringLiteral("столицы.exm"));
    ASSERT_FALSE(testPath.isEmpty());
}

std::string CorePath(const QString& path) {
#ifdef _WIN32
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString ClassroomTest::writeSampleTest(const QString& name) {
    const QString text = QStringLiteral(
        "Вопрос о Франции\n1. Столица Франции?\n`1. Париж\n2. Лион\n3. Ницца\n4. Марсель\n"
        "Пропуск\n2. Столица России - это ... на реке ...\n1. Казань\n2. Тверь\n`3. Москва\n"
        "4. Самара\n"
        "Два верных\n3. Город на Неве?\n1. Омск\n`2. Санкт-Петербург\n3. Пермь\n`4. Ленинград\n"
        "Без отметки\n4. Столица Атлантиды?\n1. Нет\n2. Есть\n3. Была\n4. Будет\n"
        "Последний\n5. Столица Японии?\n1. Осака\n2. Киото\n3. Нагоя\n`4. Токио\n");
    QString path = dir.filePath(name);
    if (WriteTestFile(CorePath(path), cp1251(text)))
        return {};
    return path;
}

std::unique_ptr<ClassroomServer> ClassroomTest::open(const QString& user) {
    QString error;
    auto s = ClassroomServer::Open(settings(user), &error);
    EXPECT_TRUE(s) << error.toStdString();
    return s;
}

Answer ClassroomTest::as(const QString& user, const QString& sql, const QVariantList& values,
                         const QStringList& setup) {
    Answer a;
    const QString name = QStringLiteral("as-") + user;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const ServerSettings s = settings(user);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        if (!db.open()) {
            a.error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const QString& statement : setup)
                if (!q.exec(statement))
                    ADD_FAILURE() << statement.toStdString() << ": "
                                  << q.lastError().text().toStdString();
            // A refusal at PREPARE is the answer too: Qt would then EXECUTE nothing.
            if (values.isEmpty()) {
                a.ok = q.exec(sql);
            } else if (q.prepare(sql)) {
                for (const QVariant& v : values)
                    q.addBindValue(v);
                a.ok = q.exec();
            }
            a.error = q.lastError().databaseText();
            a.sqlState = q.lastError().nativeErrorCode();
            while (a.ok && q.next()) {
                auto& row = a.rows.emplace_back();
                for (int i = 0; i < q.record().count(); ++i)
                    row.push_back(q.value(i));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return a;
}

int ClassroomTest::count(const QString& sql) {
    QString out;
    if (!server.sql(database, sql, &out))
        return -1;
    return out.trimmed().toInt();
}

} // namespace examora::test
