// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampledata.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QTimer>

namespace examora::test {

JournalRecord SampleRecord(int n, int questions) {
    JournalRecord r;
    r.id = NewRecordId();
    r.startedUtc = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(qint64{n} * 60);
    r.startedOffset = 3 * 3600;
    r.finishedUtc = r.startedUtc.addSecs(300).addMSecs(123);
    r.finishedOffset = 3 * 3600;
    r.testFileName = QStringLiteral("тест %1.exm").arg(n % 3);
    r.testPath = QStringLiteral("/home/класс/тесты/") + r.testFileName;
    r.testSha256 = QString(64, QLatin1Char(static_cast<char>('a' + n % 6)));
    r.questionCount = questions;
    r.login = QStringLiteral("pupil%1").arg(n % 7);
    r.computer = QStringLiteral("класс-%1").arg(n % 25);
    r.pupilName = QStringLiteral("Иванов «%1»; \"Ваня\"").arg(n);
    r.programVersion = QStringLiteral("2.0");
    for (int q = 1; q <= questions; ++q) {
        const bool right = (q + n) % 3 != 0;
        const int button = right ? 1 + q % 4 : 1 + (q + n) % 4;
        r.answers.push_back({q, button, right});
        if (right)
            ++r.correctCount;
        else
            r.wrongList += QStringLiteral("%1. Вопрос — (%2) ОТВЕТ\r\n").arg(q).arg(button);
    }
    r.mark = questions ? r.correctCount * 20 / questions : 0;
    return r;
}

const QStringList& NamesInRussianOrder() {
    static const QStringList names = {
        QStringLiteral("1 класс"),   QStringLiteral("Абрамов"), QStringLiteral("ёжиков"),
        QStringLiteral("Елена"),     QStringLiteral("Ёлкин"),   QStringLiteral("ЖУКОВ"),
        QStringLiteral("жуковский"), QStringLiteral("Яковлев"), QStringLiteral("adams"),
        QStringLiteral("Zorin"),
    };
    return names;
}

QString MakeJournalOlder(const QString& path, int version) {
    const QString name = QStringLiteral("examora-older-journal");
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            why = db.lastError().text();
        auto run = [&db, &why](const QString& sql) {
            QSqlQuery q(db);
            if (why.isEmpty() && !q.exec(sql))
                why = sql + QStringLiteral(": ") + q.lastError().text();
        };
        // Before, the texts' indexes were in NOCASE (from version 3) or not there; this
        // connection has no examora_ru, which SQLite's ALTER wants for them.
        for (const auto& [index, column] : kTextIndexes) {
            run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
            if (version >= kExamSchemaVersion)
                run(QStringLiteral("CREATE INDEX %1 ON results (%2 COLLATE NOCASE, id)")
                        .arg(QLatin1String(index), QLatin1String(column)));
        }
        if (version < kClassroomSchemaVersion)
            run(QStringLiteral("DROP TABLE server_calls"));
        if (version < kExamSchemaVersion) {
            for (const char* column : {"run_end", "exam_settings", "order_seed"})
                run(QStringLiteral("ALTER TABLE results DROP COLUMN %1")
                        .arg(QLatin1String(column)));
            for (const char* column : {"shown_number", "shown_button"})
                run(QStringLiteral("ALTER TABLE answers DROP COLUMN %1")
                        .arg(QLatin1String(column)));
            run(QStringLiteral("DROP TABLE open_runs"));
            for (const char* index : kIndexesOf3)
                run(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index)));
        }
        if (version < 2)
            for (const char* index : kIndexesOf2)
                run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
        run(QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return why;
}

QString MakeLargeOlderJournal(const QString& path, int count, int version) {
    {
        JournalError error;
        if (!JournalStore::OpenLocal(path, &error))
            return error.message + QStringLiteral(": ") + error.details;
    }
    QString why = MakeJournalOlder(path, version);
    if (!why.isEmpty())
        return why;
    const QString name = QStringLiteral("examora-large-journal");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            why = db.lastError().text();
        QSqlQuery q(db);
        // The indexes' pages stay in memory until the one commit.
        if (why.isEmpty() && !q.exec(QStringLiteral("PRAGMA cache_size = -262144")))
            why = q.lastError().text();
        // Names, computers and tests repeat as in a school's journal; the runs a minute apart.
        if (why.isEmpty() &&
            !q.prepare(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO results (id, started_utc, started_offset, finished_utc, "
                "finished_offset, test_file_name, test_path, test_sha256, question_count, "
                "correct_count, mark, max_mark, wrong_list, login, computer, pupil_name, "
                "program_version) "
                "SELECT printf('%08x-0000-4000-8000-000000000000', i), "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1725177600 + i * 60, 'unixepoch'), 10800, "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 1725178500 + i * 60, 'unixepoch'), 10800, "
                "'тест ' || (i % 40) || '.exm', '/home/класс/тесты/тест ' || (i % 40) || '.exm', "
                "printf('%064d', i % 40), 20, i % 21, i % 21, 20, '', 'pupil' || (i % 300), "
                "'класс-' || (i % 25), 'Ученик Номер' || (i % 1000), '2.0' FROM n")))
            why = q.lastError().text();
        q.addBindValue(count);
        if (why.isEmpty() && !q.exec())
            why = q.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return why;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace examora::test
