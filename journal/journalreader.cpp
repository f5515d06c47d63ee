// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalreader.h"

#include "journalthread.h"

#include <QObject>

namespace examora {

class JournalReader::Worker : public QObject {
  public:
    Worker(Opener open, std::shared_ptr<ReplyChannel> replies)
        : m_open(std::move(open)), m_replies(std::move(replies)) {}

    void run(const Job& job) {
        if (m_replies->isClosed())
            return;
        if (!m_store)
            m_store = m_open(&m_openError);
        m_replies->send(job(m_store.get(), m_openError));
    }

  private:
    Opener m_open;
    std::shared_ptr<ReplyChannel> m_replies;
    std::unique_ptr<JournalStore> m_store;
    JournalError m_openError;
};

JournalReader::Opener JournalReader::Local(const QString& path, LocalSchema schema) {
    return [path, schema](JournalError* error) -> std::unique_ptr<JournalStore> {
        auto store = JournalStore::OpenLocal(path, error, nullptr, kWorkerBusyMs, schema);
        // The window's reading needs the columns of exam mode.
        if (store && store->schemaVersion() < kExamSchemaVersion) {
            *error = {QStringLiteral("журнал обновляется до новой версии программы; его записи "
                                     "будут видны, когда обновление закончится"),
                      QString()};
            return nullptr;
        }
        return store;
    };
}

JournalReader::JournalReader(Opener open)
    : m_replies(std::make_shared<ReplyChannel>()),
      m_thread(new JournalThread(QStringLiteral("journal reader"))),
      m_worker(new Worker(std::move(open), m_replies)) {
    m_worker->moveToThread(m_thread);
    // The connection is closed on its own thread, whenever the job in hand lets it end.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

JournalReader::~JournalReader() {
    m_replies->close();
    m_thread->retire();
}

void JournalReader::post(Job job) {
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, job = std::move(job)] { worker->run(job); }, Qt::QueuedConnection);
}

} // namespace examora
