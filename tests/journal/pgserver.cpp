// SPDX-License-Identifier: GPL-3.0-or-later
#include "pgserver.h"

namespace examora::test {

PgServer& PgServer::Shared() {
    static PgServer server;
    return server;
}

QString PgServer::createDatabase() {
    // The number rises even when the command fails, so no name is tried twice; the first is
    // journal_1.
    QString name = QStringLiteral("journal_%1").arg(++m_databases);
    if (!sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name)))
        return {};
    return name;
}

ServerSettings PgServer::settings(const QString& database, const QString& user) const {
    ServerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.database = database;
    s.user = user;
    // No password is set here: a role that needs one has to get it from the caller.
    s.connectTimeoutSeconds = 3;
    return s;
}

} // namespace examora::test
