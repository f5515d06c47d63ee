// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serversettings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace examora::test {

// A PostgreSQL server of Debian's packages, made with initdb in a temporary folder and run by
// pg_ctl on 127.0.0.1 at a free port. As root it runs as the unprivileged "postgres" user,
// since the server refuses root. One per test program: started on first use, stopped by the test
// main at the end.
class PgServer {
  public:
    static PgServer& Shared();
    ~PgServer();

    // Starts it on first call; false (with the reason in error()) when it cannot run here.
    bool ensureStarted();
    bool stop();
    bool start();
    const QString& error() const { return m_error; }

    int port() const { return m_port; }
    // The server's main process, which takes each new connection; 0 when it is not running.
    qint64 postmasterPid() const;
    static QString Admin() { return QStringLiteral("examora_admin"); }

    // A new empty database, owned by the admin.
    QString createDatabase();
    // Runs SQL (a command, or a file with -f) through psql as the admin; false on any error.
    bool psql(const QString& database, const QStringList& arguments, QString* output = nullptr);
    bool sql(const QString& database, const QString& command, QString* output = nullptr) {
        return psql(database, {QStringLiteral("-c"), command}, output);
    }
    // Settings that reach this server as user on database.
    ServerSettings settings(const QString& database, const QString& user) const;

  private:
    PgServer() = default;
    bool run(const QStringList& command, QString* output = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    int m_port = 0;
    bool m_started = false; // made and configured
    bool m_running = false;
    bool m_tried = false;
    int m_databases = 0;
    QString m_error;
};

} // namespace examora::test
