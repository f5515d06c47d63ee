// SPDX-License-Identifier: GPL-3.0-or-later
// The journal tests' PostgreSQL server for a test written in another language: started, a
// database made by examora-journal.sql, then one line "PORT DATABASE PID" (PID: the process that
// takes new connections), and stopped when standard input ends.
#include "pgserver.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    examora::test::PgServer& server = examora::test::PgServer::Shared();
    if (!server.ensureStarted()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    const QString database = server.createDatabase();
    if (database.isEmpty() ||
        !server.psql(database, {QStringLiteral("-f"), QStringLiteral(EXAMORA_JOURNAL_SQL)})) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    std::printf("%d %s %lld\n", server.port(), qPrintable(database), server.postmasterPid());
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
    }
    return server.stop() ? 0 : 1;
}
