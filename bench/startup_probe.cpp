// SPDX-License-Identifier: GPL-3.0-or-later
// Examora's start as a whole process, for timing from outside (/usr/bin/time): the program as
// main() starts it, ended as soon as its window is up and its journal open.
//   startup_probe             start, then end
//   startup_probe --fill N    write a journal of N records where the program keeps it, and end
#include "commandline.h"
#include "examoraapp.h"
#include "journal.h"
#include "journalstore.h"
#include "journalthread.h"
#include "qtservices.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace examora;

int fill(int count) {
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
    return store->commitBatch() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--fill") == 0) {
        QApplication qt(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Examora"));
        return fill(std::stoi(argv[2]));
    }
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
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            QCoreApplication::processEvents();
            if (QWidget* window = QApplication::activeModalWidget())
                window->close();
        });
    });
    CExamoraApp app;
    const int status = app.InitInstance();
    // As main() ends: a journal thread still at work is left behind.
    if (!WaitForJournalThreads(200)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
