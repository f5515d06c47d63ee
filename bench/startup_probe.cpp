// SPDX-License-Identifier: GPL-3.0-or-later
// Examora's start as a whole process, for timing from outside (/usr/bin/time): the program as
// main() starts it, ended as soon as its window is up and its journal open.
//   startup_probe               start, then end
//   startup_probe --fill N [V]  write a journal of N records where the program keeps it, of the
//                               schema version V (an older program's) when given, and end
//   startup_probe --stall       start, and end once no journal thread has run for half a second;
//                               says the window's longest stall until then, when that was, and
//                               the schema version the journal has at the end
#include "commandline.h"
#include "examoraapp.h"
#include "journal.h"
#include "journalstore.h"
#include "journalthread.h"
#include "qtservices.h"
#include "sampledata.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace examora;

int fill(int count, int version) {
    JournalError error;
    auto store = JournalStore::OpenLocal(Journal::DefaultLocalPath(), &error);
    if (!store || !store->beginBatch()) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    for (int n = 0; n < count; ++n) {
        JournalRecord r;
        r.id = NewRecordId();
        r.startedUtc = QDateTime(QDate(2024, 9, 1), QTime(8, 0), Qt::UTC).addSecs(qint64{n} * 97);
        r.finishedUtc = r.startedUtc.addSecs(900);
        r.startedOffset = r.finishedOffset = 3 * 3600;
        r.testFileName = QStringLiteral("тест %1.exm").arg(n % 40);
        r.testPath = QStringLiteral("/home/класс/тесты/") + r.testFileName;
        r.testSha256 = QString(64, QLatin1Char('f'));
        r.questionCount = 20;
        r.login = QStringLiteral("pupil%1").arg(n % 300);
        r.computer = QStringLiteral("класс-%1").arg(n % 25);
        r.pupilName = QStringLiteral("Ученик Номер%1").arg(n % 1000);
        r.programVersion = QStringLiteral("2.0");
        r.wrongList = QStringLiteral("3. Вопрос — (2) ОТВЕТ\r\n");
        for (int q = 1; q <= r.questionCount; ++q) {
            const bool right = (q + n) % 3 != 0;
            r.answers.push_back({q, 1 + (q + n) % 4, right});
            r.correctCount += right;
        }
        r.mark = r.correctCount;
        if (store->insertInBatch(r, false) == InsertOutcome::Failed) {
            std::fprintf(stderr, "%s\n", qPrintable(store->lastError()));
            return 1;
        }
    }
    if (!store->commitBatch())
        return 1;
    store.reset();
    if (version == kJournalSchemaVersion)
        return 0;
    const QString why = test::MakeJournalOlder(Journal::DefaultLocalPath(), version);
    if (!why.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(why));
    return why.isEmpty() ? 0 : 1;
}

int schemaVersion() {
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v"));
        db.setDatabaseName(Journal::DefaultLocalPath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
            version = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v"));
    return version;
}

// A timer on the window's thread every 10 ms: the longest gap between two ticks is the longest
// the window was frozen. The window closes once no journal thread has run for half a second.
struct StallWatch {
    QTimer tick;
    QElapsedTimer sinceStart, sinceTick;
    qint64 longest = 0, longestAt = 0, doneAt = 0;
    int quietTicks = 0;

    StallWatch() {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [this] { onTick(); });
        sinceStart.start();
        sinceTick.start();
        tick.start();
    }
    void onTick() {
        if (const qint64 gap = sinceTick.restart(); gap > longest) {
            longest = gap;
            longestAt = sinceStart.elapsed();
        }
        quietTicks = RunningJournalThreads() == 0 ? quietTicks + 1 : 0;
        if (quietTicks == 1)
            doneAt = sinceStart.elapsed();
        if (quietTicks < 50 && sinceStart.elapsed() < 600000)
            return;
        tick.stop();
        if (QWidget* window = QApplication::activeModalWidget())
            window->close();
    }
};

} // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--fill") == 0) {
        QApplication qt(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Examora"));
        return fill(std::stoi(argv[2]), argc == 4 ? std::stoi(argv[3]) : kJournalSchemaVersion);
    }
    const bool stall = argc == 2 && std::strcmp(argv[1], "--stall") == 0;
    {
        // As main(): the command line is read before the windows' application object exists.
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Examora"));
        InstallRussianQtTexts();
        ParseCommandLine(QCoreApplication::arguments());
    }
    QApplication qt(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("examora"));
    QtServices desktop;
    setServices(&desktop);
    // The program queues the journal's opening before its window's loop runs; two turns of
    // that loop later the window has been shown and the journal opened, and it is closed.
    std::unique_ptr<StallWatch> watch;
    if (stall)
        watch = std::make_unique<StallWatch>();
    else
        QTimer::singleShot(0, [] {
            QTimer::singleShot(0, [] {
                QCoreApplication::processEvents();
                if (QWidget* window = QApplication::activeModalWidget())
                    window->close();
            });
        });
    CExamoraApp app;
    const int status = app.InitInstance();
    if (watch)
        std::printf("longest stall of the window: %lld ms (ending at %lld ms); journal threads "
                    "done at %lld ms; schema version %d\n",
                    static_cast<long long>(watch->longest),
                    static_cast<long long>(watch->longestAt), static_cast<long long>(watch->doneAt),
                    schemaVersion());
    // As main() ends: a journal thread still at work is left behind.
    if (!WaitForJournalThreads(200)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
