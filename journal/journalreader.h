// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalstore.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace examora {

class JournalThread;
class ReplyChannel;

// Reads and deletes for a window on a thread of its own, with its own connection, so that a
// slow or absent server never holds up the window. The connection is made at the first job
// and tried again at the next one if it could not be made.
class JournalReader {
  public:
    using Opener = std::function<std::unique_ptr<JournalStore>(JournalError* error)>;
    // What to do on the owner's thread with the job's answer; never run after the reader is gone.
    using Done = std::function<void()>;
    // Runs on the reader's thread; store is nullptr when the connection could not be made, and
    // openError says why. It must not touch the window: the window's part is what it returns.
    using Job = std::function<Done(JournalStore* store, const JournalError& openError)>;

    // This computer's journal. Taken as found while the journal's upgrade runs: the window reads
    // what was there before, without waiting for the upgrade's lock; a file too old to be read
    // as it is waits for the upgrade's end (the window's next reading opens it then).
    static Opener Local(const QString& path, LocalSchema schema = LocalSchema::Upgrade);

    explicit JournalReader(Opener open);
    // Returns at once: a job in hand ends on its own thread, and its answer is dropped.
    ~JournalReader();
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // Runs job on the reader's thread, after the jobs posted before it.
    void post(Job job);

  private:
    class Worker;

    std::shared_ptr<ReplyChannel> m_replies;
    JournalThread* m_thread;
    Worker* m_worker; // lives on m_thread, owns the connection
};

} // namespace examora
