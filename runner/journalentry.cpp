// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalentry.h"

#include "examoraversion.h"
#include "services.h"
#include "textcodec.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>
#endif

namespace examora {

Journal::Config JournalConfigFor(const AppSettings& settings) {
    Journal::Config config;
    config.localPath = Journal::DefaultLocalPath();
    config.useServer = settings.useServer;
    config.server = settings.server;
    return config;
}

bool FlushJournalAtExit(Journal& journal, QWidget* owner) {
    if (journal.flushMemory())
        return true;
    ShowWarning(owner,
                QStringLiteral("Результаты (%1) не удалось записать в журнал: %2")
                    .arg(journal.unwrittenCount())
                    .arg(journal.lastLocalError()),
                journal.lastLocalErrorDetails());
    return false;
}

QString CurrentLogin() {
    QString login = qEnvironmentVariable("USER");
    if (login.isEmpty())
        login = qEnvironmentVariable("USERNAME");
    if (login.isEmpty())
        login = qEnvironmentVariable("LOGNAME");
#if defined(Q_OS_UNIX)
    // A program started without a login shell may have none of them.
    if (login.isEmpty())
        if (const passwd* pw = ::getpwuid(::geteuid()))
            login = QString::fromLocal8Bit(pw->pw_name);
#endif
    return login;
}

QString TestFileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? QString::fromLatin1(hash.result().toHex()) : QString();
}

JournalRecord MakeJournalRecord(const TestRun& run, const RunResult& result,
                                const QDateTime& started, const QDateTime& finished,
                                const QString& pupilName) {
    JournalRecord r;
    r.id = NewRecordId();
    r.startedUtc = started.toUTC();
    r.startedOffset = started.offsetFromUtc();
    r.finishedUtc = finished.toUTC();
    r.finishedOffset = finished.offsetFromUtc();
    r.testPath = PathFromNative(run.testPath);
    // From the path, not the run's Windows-1251 copy: a name in any script is kept whole.
    r.testFileName =
        r.testPath.isEmpty() ? FromCp1251(run.testFileName) : QFileInfo(r.testPath).fileName();
    r.testSha256 = TestFileSha256(r.testPath);
    r.questionCount = result.questionCount;
    r.correctCount = result.correctCount;
    r.mark = result.mark;
    r.maxMark = result.maxMark;
    r.wrongList = FromCp1251(result.wrongListText);
    r.login = CurrentLogin();
    r.computer = QSysInfo::machineHostName();
    r.pupilName = pupilName;
    r.programVersion = QStringLiteral(EXAMORA_VERSION);
    for (const AnswerFact& a : run.answerFacts)
        r.answers.push_back({a.questionNumber, a.button, a.right});
    if (run.order.IsShuffled()) {
        r.orderSeed = QStringLiteral("%1").arg(run.order.seed(), 16, 16, QLatin1Char('0'));
        // The facts come in the order shown; the button is found from the answer behind it.
        for (std::size_t i = 0; i < r.answers.size(); ++i) {
            JournalAnswer& a = r.answers[i];
            a.shownNumber = static_cast<int>(i) + 1;
            const std::array<int, 4> from = run.order.AnswersOf(a.questionNumber - 1);
            a.shownButton = static_cast<int>(std::find(from.begin(), from.end(), a.button - 1) -
                                             from.begin() + 1);
        }
    }
    return r;
}

} // namespace examora
