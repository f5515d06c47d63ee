#include "journal.h"

#include "journalsender.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace examora {

namespace {
constexpr int kMemoryRetryMs = 15000;
}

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

Journal::Journal(QObject* parent) : QObject(parent) {
    m_memoryRetry = new QTimer(this);
    m_memoryRetry->setInterval(kMemoryRetryMs);
    connect(m_memoryRetry, &QTimer::timeout, this, [this] { flushMemory(); });
}

Journal::~Journal() {
    stopSender();
}

QString Journal::runLockPath(const QUuid& id) const {
    return m_config.localPath + QStringLiteral(".run-") + id.toString(QUuid::WithoutBraces) +
           QStringLiteral(".lock");
}

void Journal::releaseRun(const QUuid& id) {
    m_runLocks.erase(id);
}

bool Journal::keepOpenRun(const JournalRecord& record, qint64 usedMs) {
    if (!m_runLocks.count(record.id)) {
        auto lock = std::make_unique<QLockFile>(runLockPath(record.id));
        lock->setStaleLockTime(0);
        lock->tryLock(0);
        m_runLocks[record.id] = std::move(lock);
    }
    if (!m_local) {
        m_local = JournalStore::OpenLocal(m_config.localPath, &m_localError);
        if (!m_local)
            return false;
    }
    if (!m_local->keepOpenRun(record, usedMs)) {
        m_localError = m_local->lastError();
        return false;
    }
    return true;
}

std::optional<OpenRun> Journal::leftOverRun() {
    if (!m_local)
        return std::nullopt;
    const auto runs = m_local->openRuns();
    if (!runs)
        return std::nullopt;
    for (const OpenRun& run : *runs) {
        if (m_runLocks.count(run.record.id))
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
    if (m_local)
        m_local->dropOpenRun(id);
    releaseRun(id);
}

void Journal::stopSender() {
    if (!m_thread)
        return;
    m_thread->requestInterruption();
    QMetaObject::invokeMethod(m_sender, &JournalSender::stop, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_sender;
    delete m_thread;
    m_sender = nullptr;
    m_thread = nullptr;
}

QString Journal::open(const Config& config) {
    stopSender();
    m_local.reset();
    m_config = config;
    m_waiting = 0;
    m_serverError.clear();
    LocalOpenReport report;
    m_local = JournalStore::OpenLocal(config.localPath, &m_localError, &report);
    QString notice = m_local ? report.notice : m_localError;
    if (m_local)
        m_localError.clear();
    if (config.useServer) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("journal sender"));
        m_sender = new JournalSender(config.localPath, config.server);
        m_sender->moveToThread(m_thread);
        connect(m_sender, &JournalSender::delivered, this, &Journal::delivered);
        connect(m_sender, &JournalSender::status, this, [this](int waiting, const QString& error) {
            m_waiting = waiting;
            m_serverError = error;
            emit serverStatusChanged();
        });
        m_thread->start();
        // What earlier runs left unsent goes first.
        sendNow();
    }
    flushMemory();
    return notice;
}

void Journal::sendNow() {
    if (m_sender)
        QMetaObject::invokeMethod(m_sender, &JournalSender::deliver, Qt::QueuedConnection);
}

bool Journal::writeLocal(const JournalRecord& record) {
    if (!m_local) {
        m_local = JournalStore::OpenLocal(m_config.localPath, &m_localError);
        if (!m_local)
            return false;
    }
    if (m_local->insert(record, m_config.useServer) == InsertOutcome::Failed) {
        m_localError = m_local->lastError();
        return false;
    }
    m_localError.clear();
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

Journal::Outcome Journal::record(const JournalRecord& record) {
    Outcome out;
    releaseRun(record.id);
    // Older records first, so the journal keeps their order.
    if (flushMemory() && writeLocal(record)) {
        if (m_config.useServer) {
            out.place = Place::Outbox;
            out.line =
                QStringLiteral("Результат сохранён на этом компьютере и будет передан на сервер");
            sendNow();
        } else {
            out.place = Place::Journal;
            out.line = QStringLiteral("Результат записан в журнал");
        }
        return out;
    }
    m_memory.push_back(record);
    if (!m_memoryRetry->isActive())
        m_memoryRetry->start();
    out.place = Place::Memory;
    out.line = QStringLiteral("Результат пока не записан в журнал (%1); он будет записан, как "
                              "только это станет возможно")
                   .arg(m_localError);
    return out;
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
        if (m_local && m_local->outboxCount() == 0)
            return true;
        if (deadline.hasExpired())
            return false;
        loop.exec();
    }
}

} // namespace examora
