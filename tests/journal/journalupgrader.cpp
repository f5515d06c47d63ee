// SPDX-License-Identifier: GPL-3.0-or-later
// A program that ends in the middle of its journal's upgrade, for the journal's tests:
//   journal_upgrader JOURNAL end    opens the journal and, once the upgrade has written into the
//                                   write-ahead log, ends as Examora's main() does; prints how
//                                   long that took
//   journal_upgrader JOURNAL wait   the same, then waits to be killed
// It says "upgrading" when the upgrade is under way. The event loop never runs, so the upgrade's
// end is never taken in: the program ends with it still in hand, whatever the disk's speed.
#include "journal.h"
#include "journalthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// More than the log's header and the first step's small pages: the index pages being written.
constexpr qint64 kLogUnderWay = 1 << 20;
constexpr int kDeadlineMs = 60000;
} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool waitToBeKilled = std::strcmp(argv[2], "wait") == 0;
    QElapsedTimer ending;
    {
        auto journal = std::make_unique<examora::Journal>();
        examora::Journal::Config config;
        config.localPath = path;
        if (!journal->open(config).isEmpty() || !journal->upgrading())
            return 3;
        const QDeadlineTimer deadline(kDeadlineMs);
        while (QFileInfo(path + QStringLiteral("-wal")).size() < kLogUnderWay) {
            if (deadline.hasExpired())
                return 4;
            QThread::msleep(2);
        }
        std::printf("upgrading\n");
        std::fflush(stdout);
        if (waitToBeKilled) {
            QThread::msleep(kDeadlineMs);
            return 5;
        }
        ending.start();
        journal.reset();
    }
    // As main(): a journal thread still at work after 200 ms is left behind.
    const bool allEnded = examora::WaitForJournalThreads(200);
    std::printf("ended in %lld ms%s\n", static_cast<long long>(ending.elapsed()),
                allEnded ? "" : ", a journal thread left behind");
    std::fflush(stdout);
    if (!allEnded)
        std::_Exit(0);
    return 0;
}
