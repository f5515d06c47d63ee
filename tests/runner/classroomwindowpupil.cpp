// SPDX-License-Identifier: GPL-3.0-or-later
// One pupil's main window for the restart test, a process of its own: takes the published test
// from "Начало", gives the first answers, says "ready" with them and waits to be killed.
//   classroom_window_pupil <local journal> <host> <port> <database> <user> <answers to give>
//                          [hold-last]
// Each answer is the file's button of a fixed key-independent choice, pressed where the run's
// order shows it; "ready" is followed by "QUESTION:BUTTON" in the test's own numbering. With
// hold-last, "ready" comes before the last answer, which waits for a line on the standard input
// and is said as "last QUESTION:BUTTON" just before it is pressed (its local commit may then
// never end, for the test holds the journal's write lock).
#include "journal.h"
#include "modalanswer.h"
#include "qtservices.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "servertestdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace examora;

namespace {

// The file's button chosen for each question of the sample test.
int chosenButton(int question) {
    static constexpr int kChosen[] = {1, 3, 1, 1, 4};
    return kChosen[(question - 1) % 5];
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

int takePart(const QStringList& args) {
    const bool holdLast = args.size() == 8 && args[7] == QLatin1String("hold-last");
    if (args.size() != 7 && !holdLast) {
        std::fprintf(stderr, "usage: classroom_window_pupil local host port database user "
                             "answers [hold-last]\n");
        return 2;
    }
    AppSettings settings;
    settings.useServer = true;
    settings.server.host = args[2];
    settings.server.port = args[3].toInt();
    settings.server.database = args[4];
    settings.server.user = args[5];
    const int answers = args[6].toInt();
    Journal::Config config;
    config.localPath = args[1];
    config.useServer = true;
    config.server = settings.server;
    Journal journal;
    if (const QString notice = journal.open(config); !notice.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(notice));
        return 1;
    }
    CRunnerDlg main;
    main.SetSettings(settings);
    main.SetJournal(&journal);
    main.Create();
    main.window()->show();
    {
        test::ModalAnswer choose([](QWidget* modal) {
            auto* dlg = qobject_cast<CServerTestDlg*>(modal);
            if (!dlg || !dlg->startButton()->isEnabled())
                return false;
            QTest::mouseClick(dlg->startButton(), Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(main.control(IDC_START), Qt::LeftButton);
        if (!waitFor([&] { return main.run().questionCount > 0; }, 20000)) {
            std::fprintf(stderr, "no run\n");
            return 1;
        }
    }
    QString given;
    for (int i = 0; i < answers; ++i) {
        const int block = main.run().order.BlockAt(i);
        const std::array<int, 4> behind = main.run().order.AnswersOf(block);
        const int want = chosenButton(block + 1) - 1;
        if (holdLast && i == answers - 1) {
            std::printf("ready%s\n", qPrintable(given));
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 1;
            std::printf("last %d:%d\n", block + 1, want + 1);
            std::fflush(stdout);
        }
        QTest::mouseClick(
            main.control(
                IDC_ANSWER1 +
                static_cast<int>(std::find(behind.begin(), behind.end(), want) - behind.begin())),
            Qt::LeftButton);
        const AnswerFact& fact = main.run().answerFacts.back();
        given += QStringLiteral(" %1:%2").arg(fact.questionNumber).arg(fact.button);
    }
    if (!holdLast) {
        std::printf("ready%s\n", qPrintable(given));
        std::fflush(stdout);
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program's own: a message it shows stays up until the process is killed.
    QtServices desktop;
    setServices(&desktop);
    return takePart(QApplication::arguments());
}
