// SPDX-License-Identifier: GPL-3.0-or-later
// One pupil's computer for the load test: begins a run of a published test (again and again
// while the server is away), gives every answer through the journal's outbox with a pause
// between them, asks for the mark and waits for it.
//   classroom_pupil <local journal> <host> <port> <database> <user> <test id> <pupil> <pause ms>
#include "classroomserver.h"
#include "journal.h"
#include "journalthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <cstdio>

using namespace examora;

namespace {

int takePart(const QStringList& args) {
    if (args.size() != 9) {
        std::fprintf(stderr, "usage: classroom_pupil local host port database user test pupil "
                             "pause\n");
        return 2;
    }
    Journal::Config config;
    config.localPath = args[1];
    config.useServer = true;
    config.server.host = args[2];
    config.server.port = args[3].toInt();
    config.server.database = args[4];
    config.server.user = args[5];
    config.server.connectTimeoutSeconds = 2;
    const qint64 testId = args[6].toLongLong();
    const int pupil = args[7].toInt();
    const int pauseMs = args[8].toInt();

    const QUuid runId = QUuid::createUuid();
    std::optional<StartedRun> run;
    QElapsedTimer clock;
    clock.start();
    QString error;
    while (!run) {
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "no run: %s\n", qPrintable(error));
            return 1;
        }
        if (auto server = ClassroomServer::Open(config.server, &error)) {
            run = server->startRun(runId, testId, QStringLiteral("Ученик %1").arg(pupil),
                                   QStringLiteral("pc%1").arg(pupil));
            if (!run)
                error = server->lastError();
        }
        if (!run)
            QThread::msleep(200);
    }

    Journal journal;
    if (const QString notice = journal.open(config); !notice.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(notice));
        return 1;
    }
    const QString id = runId.toString(QUuid::WithoutBraces);
    for (const PublishedQuestion& q : run->questions) {
        const int button = 1 + (q.number + pupil) % 4;
        if (journal.queueCall(QString::fromLatin1(kAnswerFunction), {id, q.number, button}) == 0) {
            std::fprintf(stderr, "not queued: %s\n", qPrintable(journal.lastLocalError()));
            return 1;
        }
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        QCoreApplication::processEvents();
    }
    const qint64 finish = journal.queueCall(QString::fromLatin1(kFinishFunction), {id, false});
    if (finish == 0 || !journal.waitForDelivery(180000)) {
        std::fprintf(stderr, "not delivered: %s\n", qPrintable(journal.serverError()));
        return 1;
    }
    const auto call = journal.local()->call(finish);
    const auto result = call ? ParseServerResult(call->reply) : std::nullopt;
    if (!result) {
        std::fprintf(stderr, "no mark: %s\n", call ? qPrintable(call->reply) : "");
        // What became of each call, for the test's message.
        for (qint64 seq = 1; seq < finish; ++seq)
            if (const auto c = journal.local()->call(seq))
                std::fprintf(stderr, "call %lld %s %s: state %d %s\n", seq, qPrintable(c->function),
                             QJsonDocument(c->arguments).toJson(QJsonDocument::Compact).constData(),
                             int(c->state), qPrintable(c->reply));
        return 1;
    }
    std::printf("%s %d %d\n", qPrintable(id), result->correctCount, result->mark);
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
