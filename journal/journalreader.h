#pragma once

#include "journalstore.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace examora {

// Reads and deletes for a window on a thread of its own, with its own connection, so that a
// slow or absent server never holds up the window. The connection is made at the first job
// and tried again at the next one if it could not be made.
class JournalReader {
  public:
    using Opener = std::function<std::unique_ptr<JournalStore>(QString* error)>;
    // store is nullptr when the connection could not be made; openError says why.
    using Job = std::function<void(JournalStore* store, const QString& openError)>;

    explicit JournalReader(Opener open);
    ~JournalReader(); // waits for the job in hand, then closes the connection
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // Runs job on the reader's thread, after the jobs posted before it.
    void post(Job job);

  private:
    Opener m_open;
    QThread* m_thread;
    QObject* m_worker;                     // lives on m_thread; jobs run in its event queue
    std::unique_ptr<JournalStore> m_store; // used on m_thread only
    QString m_openError;
};

} // namespace examora
