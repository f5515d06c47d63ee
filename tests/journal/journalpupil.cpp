// SPDX-License-Identifier: GPL-3.0-or-later
// One pupil's computer for the load test: finishes a number of runs at once against the class
// server, then waits until its outbox is empty.
//   journal_pupil <local journal> <host> <port> <database> <user> <runs> <pupil number>
#include "journal.h"
#include "journalthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

using namespace examora;

namespace {

int takePart(const QStringList& args) {
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: journal_pupil local host port database user runs pupil\n");
        return 2;
    }
    Journal::Config config;
    config.localPath = args[1];
    config.useServer = true;
    config.server.host = args[2];
    config.server.port = args[3].toInt();
    config.server.database = args[4];
    config.server.user = args[5];
    const int runs = args[6].toInt();
    const int pupil = args[7].toInt();

    Journal journal;
    const QString notice = journal.open(config);
    if (!notice.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(notice));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        JournalRecord r;
        r.id = NewRecordId();
        r.finishedUtc = QDateTime::currentDateTimeUtc();
        r.startedUtc = r.finishedUtc.addSecs(-600);
        r.testFileName = QStringLiteral("нагрузка.exm");
        r.testPath = QStringLiteral("/srv/tests/нагрузка.exm");
        r.testSha256 = QString(64, QLatin1Char('0'));
        r.questionCount = 10;
        r.login = QStringLiteral("pupil%1").arg(pupil);
        r.computer = QStringLiteral("pc%1").arg(pupil);
        r.pupilName = QStringLiteral("Ученик %1").arg(pupil);
        r.programVersion = QStringLiteral("load");
        for (int q = 1; q <= r.questionCount; ++q) {
            const bool right = (q + run + pupil) % 4 != 0;
            r.answers.push_back({q, 1 + (q + run) % 4, right});
            r.correctCount += right;
        }
        r.mark = r.correctCount * 20 / r.questionCount;
        if (journal.record(r).place == Journal::Place::Memory) {
            std::fprintf(stderr, "not written: %s\n", qPrintable(journal.lastLocalError()));
            return 1;
        }
    }
    if (!journal.waitForDelivery(240000)) {
        std::fprintf(stderr, "not delivered: %s\n", qPrintable(journal.serverError()));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int status = takePart(QCoreApplication::arguments());
    // As the program does at its end: no journal thread may meet the statics already gone.
    if (!WaitForJournalThreads(20000)) {
        std::fprintf(stderr, "a journal thread did not end\n");
        return 3;
    }
    return status;
}
