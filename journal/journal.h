// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"
#include "journalstore.h"
#include "serversettings.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <deque>
#include <map>
#include <memory>
#include <optional>

class QLockFile;
class QThread;
class QTimer;

namespace examora {

class JournalSender;
class JournalThread;
class ReplyChannel;

// The results journal as the main window sees it: one call per finished run, never waiting on
// the network or on another program's lock. Records go into the local SQLite journal; for a
// class server they are also queued there and handed over by a sender on its own thread.
class Journal : public QObject {
    Q_OBJECT
  public:
    struct Config {
        QString localPath;
        bool useServer = false;
        ServerSettings server;
    };
    enum class Place { Journal, Outbox, Memory };
    struct Outcome {
        Place place = Place::Memory;
        QString line;    // one line for the results dialog
        QString details; // the cause in the driver's words, when something went wrong
    };

    // journal.sqlite in the user's data folder (on Windows beside the settings file).
    static QString DefaultLocalPath();
    // How often the whole local file is read through for damage, in the background.
    static constexpr int kIntegrityCheckDays = 7;

    explicit Journal(QObject* parent = nullptr);
    // Returns at once: a sender still talking to the server ends on its own thread.
    ~Journal() override;

    // Opens the local file (one already open stays so) and starts the sender for a server.
    // Reads only the file's header; the whole-file check follows in the background when it is
    // due. A file of an older schema is upgraded on a journal thread: until upgradeFinished(),
    // records wait in memory and the sender waits. Returns what the user must be told (a damaged
    // file saved and replaced, a journal that cannot be used), else empty; noticeDetails() has
    // the driver's own text.
    QString open(const Config& config);
    bool upgrading() const { return m_upgrade != nullptr; }
    const Config& config() const { return m_config; }
    QString noticeDetails() const { return m_noticeDetails; }

    // Written in one short local transaction; when that fails (another program's lock, a full
    // disk, a file that cannot be opened) the record waits in memory and is written at the
    // next chance.
    // forServer false: the record stays on this computer (a run the server holds already).
    Outcome record(const JournalRecord& record, bool forServer = true);
    // Tries again to write what waits in memory; true when nothing is left there.
    bool flushMemory();
    int unwrittenCount() const { return static_cast<int>(m_memory.size()); }
    QString lastLocalError() const { return m_localError.message; }
    QString lastLocalErrorDetails() const { return m_localError.details; }

    // What the sender last said: records not yet on the server (-1 unknown) and why.
    int waitingForServer() const { return m_waiting; }
    QString serverError() const { return m_serverError.message; }
    QString serverErrorDetails() const { return m_serverError.details; }
    // Asks the sender for a pass now.
    void sendNow();
    // Runs the event loop until the outbox is empty or the time is up; for programs that end
    // right after their last record.
    bool waitForDelivery(int timeoutMs);
    // Reads the whole local file through on a journal thread now, whether due or not.
    void checkIntegrity();

    // A run in exam mode after each answer, so that a crash loses none of it; false when it could
    // not be written (the run goes on, only going on with it after a crash is lost). While the
    // run is kept, this program holds a lock on it, so that a second Examora of the same user
    // does not offer it as left over.
    // serverTest: the published test of a server run, whose answers are in the outbox.
    bool keepOpenRun(const JournalRecord& record, qint64 usedMs, qint64 serverTest = 0);
    // A run an earlier start left unfinished (a crash, a kill, the power gone), oldest first;
    // this program then holds it. nullopt when there is none.
    std::optional<OpenRun> leftOverRun();
    // Gives a kept run up; its record, if any, is written with record().
    void dropOpenRun(const QUuid& id);
    // A server run that has asked the server for its mark: no longer offered as left over, and
    // this program lets go of it, but what it was stays kept until record() writes the mark
    // under its id, so that a mark that comes in after the program has ended is recorded with
    // the run's pupil, times and computer. False when it could not be written: the run stays as
    // last kept, held by this program.
    bool keepForMark(const JournalRecord& record, qint64 serverTest);
    // Lets go of a left-over run this program could not go on with now, so that it is offered
    // again later.
    void releaseOpenRun(const QUuid& id) { releaseRun(id); }

    // Puts a call of the server's function into the local outbox and asks the sender to make
    // it; the calls are made in the order queued. 0 when the local journal cannot take it.
    qint64 queueCall(const QString& function, const QJsonArray& arguments,
                     const QString& label = QString());

    // The local journal's connection (on this thread), or nullptr when it could not be opened or
    // is being upgraded.
    JournalStore* local() { return m_upgrade ? nullptr : m_local.get(); }

  signals:
    void delivered(const QUuid& id);
    void callSettled(qint64 seq);
    void serverStatusChanged();
    // Told later than open(): the background check found the file damaged, and what was done.
    void notice(const QString& text, const QString& details);
    // The background check ended with this verdict.
    void integrityChecked(IntegrityVerdict verdict);
    // The upgrade begun by open() has ended: what waited in memory is written by now, and what
    // could not be done meanwhile (a left-over run's offer) can be. A failure was told by notice().
    void upgradeFinished();

  private:
    void openLocal();
    // The window's connection is there and of the current schema; else why not in m_localError,
    // and an upgrade begun when that is what it needs.
    bool localReady();
    void startUpgrade();
    void stopUpgrade();
    void upgradeEnded(bool upgraded, const JournalError& error, LocalFault fault);
    QString cannotOpenNotice() const;
    void startSender();
    void stopSender();
    struct Unwritten {
        JournalRecord record;
        bool forServer = true;
    };
    bool writeLocal(const Unwritten& entry);
    QString runLockPath(const QUuid& id) const;
    void releaseRun(const QUuid& id);
    void checkIfDue();
    void checked(const IntegrityReport& report);
    void salvage(const QString& why);
    QString checkMarkPath() const;

    Config m_config;
    std::unique_ptr<JournalStore> m_local;
    std::deque<Unwritten> m_memory;
    JournalError m_localError;
    QString m_notice, m_noticeDetails;
    JournalThread* m_thread = nullptr;
    JournalSender* m_sender = nullptr;
    QTimer* m_memoryRetry = nullptr;
    int m_waiting = 0;
    std::map<QUuid, std::unique_ptr<QLockFile>> m_runLocks;
    JournalError m_serverError;
    bool m_checking = false;
    std::shared_ptr<ReplyChannel> m_replies;
    // The upgrade's thread while it runs; its reply counts only if it is of the latest run (one
    // given up, by a reopen on another file, answers nobody).
    JournalThread* m_upgrade = nullptr;
    int m_upgradeRun = 0;
};

} // namespace examora
