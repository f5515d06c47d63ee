// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <functional>

class QObject;

namespace examora {

// A thread of the journal's network and file work. A window never waits for one: retire()
// lets it go, and it is deleted (with the objects living in it) once its current call returns,
// which the server's time limits keep short. The program's end waits for them only briefly.
class JournalThread : public QThread {
  public:
    // Without a task it runs an event loop for the objects moved into it.
    explicit JournalThread(const QString& name, std::function<void()> task = {});

    // Asks it to end and gives it up; never waits. The object must not be used afterwards.
    void retire();

    // Starts task on a retired thread of its own: it ends when the task returns.
    static void RunDetached(const QString& name, std::function<void()> task);

  protected:
    void run() override;

  private:
    std::function<void()> m_task;
};

// The way back from a journal thread to an owner that may go away meanwhile: what is sent
// after close() is dropped, never delivered to an object that is gone. Shared by owner and
// thread (std::shared_ptr); made and closed on the owner's thread.
class ReplyChannel {
  public:
    ReplyChannel();
    ~ReplyChannel();
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    // From any thread: runs reply on the owner's thread, unless closed by then.
    void send(std::function<void()> reply);
    bool isClosed();
    void close();

  private:
    QMutex m_mutex;
    QObject* m_context; // on the owner's thread
    bool m_closed = false;
};

// Journal threads still running (retired or not).
int RunningJournalThreads();
// Waits up to timeoutMs for every journal thread to end and frees the retired ones; false when
// some still run (blocked on a server), which the caller may leave behind at its end.
bool WaitForJournalThreads(int timeoutMs);

} // namespace examora
