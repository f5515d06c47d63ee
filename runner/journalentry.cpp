#include "journalentry.h"

#include "examoraversion.h"
#include "services.h"
#include "textcodec.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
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
    ShowWarning(owner, QStringLiteral("Результаты (%1) не удалось записать в журнал: %2")
                           .arg(journal.unwrittenCount())
                           .arg(journal.lastLocalError()));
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

JournalRecord MakeJournalRecord(const TestRun& run, const RunResult& result,
                                const QDateTime& started, const QDateTime& finished,
                                const QString& pupilName) {
    JournalRecord r;
    r.id = NewRecordId();
    r.startedUtc = started.toUTC();
    r.startedOffset = started.offsetFromUtc();
    r.finishedUtc = finished.toUTC();
    r.finishedOffset = finished.offsetFromUtc();
    r.testFileName = FromCp1251(run.testFileName);
    r.testPath = PathFromNative(run.testPath);
    QFile file(r.testPath);
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (hash.addData(&file))
            r.testSha256 = QString::fromLatin1(hash.result().toHex());
    }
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
    return r;
}

} // namespace examora
