// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal.h"

#include "journalsalvage.h"
#include "journalsender.h"
#include "journalthread.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace examora {

namespace {
// Another program's lock is short; a full disk or a locked-out file waits for the user.
constexpr int kMemoryRetryMs = 2000;

JournalError upgradingError() {
    return {QStringLiteral("журнал обновляется до новой версии программы"), QString()};
}
} // namespace

QString Journal::DefaultLocalPath() {
#ifdef Q_OS_WIN
    // %APPDATA%\Examora, where the data location is too; taken from the settings file, since
    // Windows has no variable that moves the data location as XDG_DATA_HOME does, and the tests
    // move the settings to a folder of their own.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                             QStringLiteral("Examora"));
    return QFileInfo(settings.fileName()).dir().filePath(QStringLiteral("journal.sqlite"));
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("journal.sqlite"));
#endif
}

Journal::Journal(QObject* parent) : QObject(parent), m_replies(std::make_shared<ReplyChannel>()) {
    m_memoryRetry = new QTimer(this);
    m_memoryRetry->setInterval(kMemoryRetryMs);
    connect(m_memoryRetry, &QTimer::timeout, this, [this] { flushMemory(); });
}

Journal::~Journal() {
    m_replies->close();
    stopUpgrade();
    stopSender();
}

QString Journal::runLockPath(const QUuid& id) const {
    return m_config.localPath + QStringLiteral(".run-") + id.toString(QUuid::WithoutBraces) +
           QStringLiteral(".lock");
}

void Journal::releaseRun(const QUuid& id) {
    m_runLocks.erase(id);
}

bool Journal::keepOpenRun(const JournalRecord& record, qint64 usedMs, qint64 serverTest) {
    if (!m_runLocks.count(record.id)) {
        auto lock = std::make_unique<QLockFile>(runLockPath(record.id));
        lock->setStaleLockTime(0);
        lock->tryLock(0);
        m_runLocks[record.id] = std::move(lock);
    }
    if (!localReady())
        return false;
    if (!m_local->keepOpenRun(record, usedMs, serverTest)) {
        m_localError = m_local->lastFailure();
        return false;
    }
    return true;
}

std::optional<OpenRun> Journal::leftOverRun() {
    if (!localReady())
        return std::nullopt;
    const auto runs = m_local->openRuns();
    if (!runs)
        return std::nullopt;
    for (const OpenRun& run : *runs) {
        if (run.markAsked || m_runLocks.count(run.record.id))
            continue;
        // Held by a program that is still running: its run is not left over.
        auto lock = std::make_unique<QLockFile>(runLockPath(run.record.id));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        m_runLocks[run.record.id] = std::move(lock);
        return run;
    }
    return std::nullopt;
}

void Journal::dropOpenRun(const QUuid& id) {
    if (localReady())
        m_local->dropOpenRun(id);
    releaseRun(id);
}

bool Journal::keepForMark(const JournalRecord& record, qint64 serverTest) {
    // Held on until then: a run left as last kept is one this program still has in hand.
    if (!localReady())
        return false;
    if (!m_local->keepOpenRun(record, 0, serverTest, true)) {
        m_localError = m_local->lastFailure();
        return false;
    }
    releaseRun(record.id);
    return true;
}

void Journal::stopSender() {
    if (!m_thread)
        return;
    QObject::disconnect(m_sender, nullptr, this, nullptr);
    // Never waited for: the sender may be in the middle of a connection or a statement.
    m_thread->retire();
    m_thread = nullptr;
    m_sender = nullptr;
}

void Journal::startSender() {
    m_thread = new JournalThread(QStringLiteral("journal sender"));
    m_sender = new JournalSender(m_config.localPath, m_config.server);
    m_sender->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_sender, &QObject::deleteLater);
    connect(m_sender, &JournalSender::delivered, this, &Journal::delivered);
    connect(m_sender, &JournalSender::callSettled, this, &Journal::callSettled);
    connect(m_sender, &JournalSender::status, this, [this](int waiting, const JournalError& error) {
        m_waiting = waiting;
        m_serverError = error;
        emit serverStatusChanged();
    });
    m_thread->start();
    // What earlier runs left unsent goes first.
    sendNow();
}

QString Journal::cannotOpenNotice() const {
    return m_localError.message +
           QStringLiteral(". Результаты пока хранятся в памяти программы и будут записаны, "
                          "как только журнал откроется");
}

void Journal::openLocal() {
    m_notice.clear();
    m_noticeDetails.clear();
    LocalFault fault = LocalFault::None;
    m_local = JournalStore::OpenLocal(m_config.localPath, &m_localError, &fault, kWindowBusyMs,
                                      LocalSchema::AsFound);
    if (m_local) {
        m_localError = {};
        // The weekly check reads the whole file: not while the upgrade rewrites its indexes.
        if (localReady())
            checkIfDue();
        return;
    }
    if (fault == LocalFault::Damaged) {
        salvage(m_localError.details);
        return;
    }
    // Left where it is: nothing about the file says its records are lost.
    m_notice = cannotOpenNotice();
    m_noticeDetails = m_localError.details;
}

bool Journal::localReady() {
    if (m_upgrade) {
        m_localError = upgradingError();
        return false;
    }
    if (!m_local) {
        LocalFault fault = LocalFault::None;
        m_local = JournalStore::OpenLocal(m_config.localPath, &m_localError, &fault, kWindowBusyMs,
                                          LocalSchema::AsFound);
        if (!m_local) {
            if (fault == LocalFault::Damaged)
                checkIntegrity();
            return false;
        }
    }
    if (m_local->schemaVersion() < kJournalSchemaVersion) {
        startUpgrade();
        m_localError = upgradingError();
        return false;
    }
    return true;
}

void Journal::startUpgrade() {
    const QString path = m_config.localPath;
    const int run = ++m_upgradeRun;
    std::shared_ptr<ReplyChannel> replies = m_replies;
    // A connection of its own, closed before the reply. The window's stays open meanwhile (and
    // writes nothing), so this one is never the last to close, which would fold the whole
    // write-ahead log into the file.
    m_upgrade = new JournalThread(QStringLiteral("journal upgrade"), [this, path, run, replies] {
        JournalError error;
        LocalFault fault = LocalFault::None;
        const bool upgraded = JournalStore::OpenLocal(path, &error, &fault) != nullptr;
        replies->send([this, run, upgraded, error, fault] {
            if (run == m_upgradeRun)
                upgradeEnded(upgraded, error, fault);
        });
    });
    m_upgrade->start();
}

void Journal::stopUpgrade() {
    if (!m_upgrade)
        return;
    ++m_upgradeRun;
    // Never waited for: asked to stop, the step in hand is broken off and rolled back.
    m_upgrade->retire();
    m_upgrade = nullptr;
}

void Journal::upgradeEnded(bool upgraded, const JournalError& error, LocalFault fault) {
    stopUpgrade();
    if (upgraded) {
        checkIfDue();
        flushMemory();
        sendNow();
    } else {
        // Tried again by the retry of what waits in memory, as a file that would not open.
        m_local.reset();
        m_localError = error;
        if (fault == LocalFault::Damaged) {
            salvage(error.details);
            flushMemory();
        } else {
            m_notice = cannotOpenNotice();
            m_noticeDetails = error.details;
        }
        emit notice(m_notice, m_noticeDetails);
    }
    emit upgradeFinished();
}

QString Journal::open(const Config& config) {
    stopSender();
    // The same file stays open. Closed here while the retired sender closes its own connection,
    // the last of the two to close would fold the write-ahead log into the file under an
    // exclusive lock, which on a busy disk outlasts the window's wait: the file would not open
    // again and the next record would wait in memory.
    const bool sameFile = m_local && config.localPath == m_config.localPath;
    if (!sameFile) {
        stopUpgrade();
        m_local.reset();
    }
    m_config = config;
    m_waiting = 0;
    m_serverError = {};
    if (sameFile) {
        m_notice.clear();
        m_noticeDetails.clear();
    } else {
        openLocal();
    }
    if (config.useServer)
        startSender();
    flushMemory();
    return m_notice;
}

void Journal::salvage(const QString& why) {
    const bool sending = m_thread != nullptr;
    stopSender();
    m_local.reset();
    const SalvageReport report = SalvageDamagedJournal(m_config.localPath);
    m_notice = SalvageNotice(m_config.localPath, report);
    m_noticeDetails = report.replaced ? why : report.error.details;
    LocalFault fault = LocalFault::None;
    if (report.replaced)
        m_local = JournalStore::OpenLocal(m_config.localPath, &m_localError, &fault, kWindowBusyMs);
    if (m_local)
        m_localError = {};
    if (sending)
        startSender();
}

QString Journal::checkMarkPath() const {
    return m_config.localPath + QStringLiteral("-checked");
}

void Journal::checkIfDue() {
    const QFileInfo mark(checkMarkPath());
    if (mark.exists() &&
        mark.lastModified().daysTo(QDateTime::currentDateTime()) < kIntegrityCheckDays)
        return;
    checkIntegrity();
}

void Journal::checkIntegrity() {
    if (m_checking)
        return;
    m_checking = true;
    const QString path = m_config.localPath;
    std::shared_ptr<ReplyChannel> replies = m_replies;
    // The reply runs on this thread and only while this object lives: the channel is closed
    // in the destructor.
    const QString markPath = checkMarkPath();
    JournalThread::RunDetached(QStringLiteral("journal check"), [this, path, markPath, replies] {
        const IntegrityReport report = JournalStore::CheckLocalIntegrity(path);
        // Marked here, not in the reply: a session ended meanwhile still counts the check.
        if (report.verdict == IntegrityVerdict::Healthy) {
            QFile mark(markPath);
            if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
                mark.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8());
        }
        replies->send([this, report] { checked(report); });
    });
}

void Journal::checked(const IntegrityReport& report) {
    m_checking = false;
    if (report.verdict == IntegrityVerdict::Damaged) {
        // Only SQLite's own finding moves the file; its text goes under "Подробнее".
        salvage(report.details);
        flushMemory();
        emit notice(m_notice, m_noticeDetails);
    }
    emit integrityChecked(report.verdict);
}

void Journal::sendNow() {
    // The sender's pass waits for the upgrade's end, which asks for one.
    if (m_sender && !m_upgrade)
        QMetaObject::invokeMethod(m_sender, &JournalSender::deliver, Qt::QueuedConnection);
}

bool Journal::writeLocal(const Unwritten& entry) {
    if (!localReady())
        return false;
    if (m_local->insert(entry.record, m_config.useServer && entry.forServer) ==
        InsertOutcome::Failed) {
        m_localError = m_local->lastFailure();
        // A write that meets damage asks for the verdict; it never moves the file itself.
        if (m_local->lastFailureIsDamage())
            checkIntegrity();
        return false;
    }
    m_localError = {};
    return true;
}

bool Journal::flushMemory() {
    while (!m_memory.empty()) {
        if (!writeLocal(m_memory.front()))
            break;
        m_memory.pop_front();
        sendNow();
    }
    if (m_memory.empty())
        m_memoryRetry->stop();
    else if (!m_memoryRetry->isActive())
        m_memoryRetry->start();
    return m_memory.empty();
}

Journal::Outcome Journal::record(const JournalRecord& record, bool forServer) {
    Outcome out;
    releaseRun(record.id);
    // Older records first, so the journal keeps their order.
    if (flushMemory() && writeLocal({record, forServer})) {
        if (m_config.useServer && forServer) {
            out.place = Place::Outbox;
            // What the sender last found: a server known to be away is said to be so.
            out.line = m_serverError.isEmpty()
                           ? QStringLiteral("Результат сохранён на этом компьютере и будет "
                                            "передан на сервер")
                           : QStringLiteral("Сервер журнала пока недоступен: результат сохранён "
                                            "на этом компьютере и будет передан позже");
            out.details = m_serverError.message;
            sendNow();
        } else {
            out.place = Place::Journal;
            out.line = QStringLiteral("Результат записан в журнал");
        }
        return out;
    }
    m_memory.push_back({record, forServer});
    if (!m_memoryRetry->isActive())
        m_memoryRetry->start();
    out.place = Place::Memory;
    out.line = QStringLiteral("Результат пока не записан в журнал (%1): он хранится в памяти и "
                              "будет записан, как только это станет возможно")
                   .arg(m_localError.message);
    out.details = m_localError.details;
    return out;
}

qint64 Journal::queueCall(const QString& function, const QJsonArray& arguments,
                          const QString& label) {
    if (!localReady())
        return 0;
    // To the server at once while it is committed here: the answer does not wait for the disk,
    // and a crash between the two leaves it in one place or both, where the server counts it
    // once and a run taken up again finds it.
    if (m_sender)
        QMetaObject::invokeMethod(
            m_sender,
            [sender = m_sender, function, arguments] { sender->sendAhead(function, arguments); },
            Qt::QueuedConnection);
    const qint64 seq = m_local->queueCall(function, arguments, label);
    if (seq == 0)
        m_localError = m_local->lastFailure();
    sendNow();
    return seq;
}

bool Journal::waitForDelivery(int timeoutMs) {
    if (!m_sender)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &Journal::serverStatusChanged, &loop, &QEventLoop::quit);
    tick.start(50);
    for (;;) {
        if (local() && m_local->outboxCount() == 0)
            return true;
        if (deadline.hasExpired())
            return false;
        loop.exec();
    }
}

} // namespace examora
