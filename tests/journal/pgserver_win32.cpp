// SPDX-License-Identifier: GPL-3.0-or-later
// Under Wine the server is the one tests/journal/pgserver-wine started on this machine; the
// admin's SQL goes through Qt's driver, as there is no psql here.
#include "pgserver.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace examora::test {

PgServer::~PgServer() = default;

bool PgServer::ensureStarted() {
    if (m_running)
        return true;
    m_port = qEnvironmentVariableIntValue("EXAMORA_TEST_PG_PORT");
    if (m_port == 0)
        m_error = QStringLiteral("no server: run the program through tests/journal/pgserver-wine");
    m_running = m_port != 0;
    return m_running;
}

bool PgServer::start() {
    m_error = QStringLiteral("the server belongs to pgserver-wine: it is not restarted from here");
    return false;
}

bool PgServer::stop() {
    return start();
}

// Takes psql's "-c COMMAND" and "-f FILE"; answers as psql -A -t would: a line a row, the
// columns between "|".
bool PgServer::psql(const QString& database, const QStringList& arguments, QString* output) {
    QString sql;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("-c")) {
            sql += arguments[i + 1] + QLatin1Char('\n');
        } else if (arguments[i] == QLatin1String("-f")) {
            QFile f(arguments[i + 1]);
            if (!f.open(QIODevice::ReadOnly)) {
                m_error = arguments[i + 1] + QStringLiteral(": ") + f.errorString();
                return false;
            }
            sql += QString::fromUtf8(f.readAll());
        }
    }
    const QString connection = QStringLiteral("examora-test-admin");
    // The connection is gone when this returns, whatever the outcome.
    struct Remove {
        QString name;
        ~Remove() { QSqlDatabase::removeDatabase(name); }
    } remove{connection};
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setDatabaseName(database);
        db.setUserName(Admin());
        if (!db.open()) {
            m_error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        ok = q.exec(sql);
        m_error = ok ? QString() : q.lastError().text();
        if (ok && output) {
            output->clear();
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < q.record().count(); ++c)
                    row << q.value(c).toString();
                *output += row.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        }
    }
    return ok;
}

} // namespace examora::test
