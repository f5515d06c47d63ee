// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalsalvage.h"

#include "journalstore.h"
#include "nativefile.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <set>

namespace examora {
namespace {

// A byte-for-byte copy; never over an existing file.
bool copyExactly(const QString& from, const QString& to, QString* why) {
    if (!QFile::copy(from, to)) {
        QFile probe(from);
        *why = probe.open(QIODevice::ReadOnly) ? QStringLiteral("копия не записана")
                                               : probe.errorString();
        return false;
    }
    if (QFileInfo(to).size() != QFileInfo(from).size()) {
        *why = QStringLiteral("копия неполная");
        QFile::remove(to);
        return false;
    }
    return true;
}

// The damaged file, read only, row by row: whatever SQLite can still give.
class DamagedFile {
  public:
    explicit DamagedFile(const QString& path) {
        static QAtomicInt counter;
        m_name = QStringLiteral("examora-salvage-%1").arg(counter.fetchAndAddRelaxed(1));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_db.open();
        // Exam mode's columns, where the damaged journal's schema has them.
        m_exam = QSqlQuery(m_db).exec(QStringLiteral("SELECT run_end FROM results LIMIT 0"));
    }
    ~DamagedFile() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    DamagedFile(const DamagedFile&) = delete;
    DamagedFile& operator=(const DamagedFile&) = delete;

    // Ids of one column until the first unreadable page; false when it stopped early.
    bool ids(const QString& sql, std::set<QString>& out) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return false;
        while (q.next())
            out.insert(q.value(0).toString());
        return !q.lastError().isValid();
    }

    // Records in rowid order, one way or the other, until the first unreadable page.
    template <typename Take> void scan(bool backwards, Take take) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1, wrong_list FROM results ORDER BY rowid %2")
                        .arg(RecordColumns(m_exam),
                             backwards ? QStringLiteral("DESC") : QStringLiteral("ASC"))))
            return;
        while (q.next())
            if (!take(record(q)))
                return;
    }

    std::optional<JournalRecord> byId(const QString& id) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT %1, wrong_list FROM results WHERE id = ?")
                      .arg(RecordColumns(m_exam)));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return std::nullopt;
        return record(q);
    }

  private:
    JournalRecord record(const QSqlQuery& q) {
        JournalRecord r;
        r.wrongList = q.value(ReadRecordColumns(q, r, m_exam)).toString();
        // Answers on a damaged page are left out; the record itself still counts.
        QSqlQuery a(m_db);
        a.prepare(QStringLiteral("SELECT question_number, button, is_right%1 FROM answers "
                                 "WHERE result_id = ? ORDER BY question_number")
                      .arg(m_exam ? QStringLiteral(", shown_number, shown_button") : QString()));
        a.addBindValue(q.value(0).toString());
        if (a.exec()) {
            std::vector<JournalAnswer> answers;
            while (a.next())
                answers.push_back({a.value(0).toInt(), a.value(1).toInt(), a.value(2).toBool(),
                                   m_exam ? a.value(3).toInt() : 0,
                                   m_exam ? a.value(4).toInt() : 0});
            if (!a.lastError().isValid())
                r.answers = std::move(answers);
        }
        return r;
    }

    QString m_name;
    bool m_exam = false;
    QSqlDatabase m_db;
};

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

// Through the core's wide-character calls: Windows' narrow ones know only the ANSI code page.
bool replaceFile(const QString& from, const QString& to) {
    return native::ReplaceWith(from.toStdString(), to.toStdString()) == 0;
}

} // namespace

SalvageReport SalvageDamagedJournal(const QString& path) {
    SalvageReport report;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal"));
         ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    const QString wal = path + QStringLiteral("-wal"), shm = path + QStringLiteral("-shm");
    QString why;
    if (!copyExactly(path, aside, &why) ||
        (QFileInfo::exists(wal) && !copyExactly(wal, aside + QStringLiteral("-wal"), &why))) {
        QFile::remove(aside);
        report.error = {QStringLiteral("Журнал «%1» повреждён, но его копию сделать не удалось, "
                                       "и он оставлен как есть: освободите место на диске")
                            .arg(path),
                        why};
        return report;
    }
    report.copyPath = aside;

    const QString fresh = path + QStringLiteral(".new");
    for (const QString& stale :
         {fresh, fresh + QStringLiteral("-wal"), fresh + QStringLiteral("-shm")})
        QFile::remove(stale);
    {
        JournalError error;
        auto store = JournalStore::OpenLocal(fresh, &error);
        if (!store || !store->beginBatch()) {
            report.error = store ? store->lastFailure() : error;
            report.error.message = QStringLiteral("Журнал «%1» повреждён (копия: «%2»), а новый "
                                                  "начать не удалось: %3")
                                       .arg(path, aside, report.error.message);
            return report;
        }
        DamagedFile damaged(path);
        std::set<QString> queued, named;
        // An outbox that cannot be read whole sends everything again: harmless, never lost.
        const bool wholeOutbox =
            damaged.ids(QStringLiteral("SELECT result_id FROM outbox"), queued);
        damaged.ids(QStringLiteral("SELECT id FROM results INDEXED BY sqlite_autoindex_results_1"),
                    named);
        damaged.ids(QStringLiteral("SELECT DISTINCT result_id FROM answers"), named);
        named.insert(queued.begin(), queued.end());

        std::set<QString> carried;
        bool failed = false;
        auto take = [&](const JournalRecord& r) {
            const QString id = idText(r.id);
            if (r.id.isNull() || carried.count(id))
                return !carried.count(id); // backwards: met the rows already carried
            const bool queue = !wholeOutbox || queued.count(id) > 0;
            if (store->insertInBatch(r, queue) == InsertOutcome::Failed) {
                failed = true;
                return false;
            }
            carried.insert(id);
            return true;
        };
        damaged.scan(false, take);
        if (!failed)
            damaged.scan(true, take);
        for (const QString& id : named) {
            if (failed || carried.count(id))
                continue;
            if (const auto r = damaged.byId(id))
                take(*r);
            if (!carried.count(id))
                ++report.unreadable;
        }
        if (failed || !store->commitBatch()) {
            report.error = store->lastFailure();
            report.error.message = QStringLiteral("Журнал «%1» повреждён (копия: «%2»), а "
                                                  "записи перенести не удалось: %3")
                                       .arg(path, aside, report.error.message);
            return report;
        }
        report.saved = static_cast<int>(carried.size());
    }
    // The old WAL belongs to the old file: left beside the new one, SQLite would replay it.
    QFile::remove(wal);
    QFile::remove(shm);
    if (!replaceFile(fresh, path)) {
        report.error = {QStringLiteral("Журнал «%1» повреждён (копия: «%2»), а новый журнал не "
                                       "удалось поставить на его место")
                            .arg(path, aside),
                        QString()};
        return report;
    }
    if (QFileInfo::exists(fresh + QStringLiteral("-wal")))
        replaceFile(fresh + QStringLiteral("-wal"), wal);
    QFile::remove(fresh + QStringLiteral("-shm"));
    report.replaced = true;
    return report;
}

QString SalvageNotice(const QString& path, const SalvageReport& report) {
    if (!report.replaced)
        return report.error.message;
    QString text = QStringLiteral("Журнал «%1» был повреждён. Его точная копия сохранена как "
                                  "«%2»; в новый журнал перенесено записей: %3")
                       .arg(path, report.copyPath)
                       .arg(report.saved);
    if (report.unreadable > 0)
        text += QStringLiteral(", не прочитано: %1").arg(report.unreadable);
    return text;
}

} // namespace examora
