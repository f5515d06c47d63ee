#include "journalreader.h"

#include <QThread>

namespace examora {

JournalReader::JournalReader(Opener open)
    : m_open(std::move(open)), m_thread(new QThread), m_worker(new QObject) {
    m_thread->setObjectName(QStringLiteral("journal reader"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

JournalReader::~JournalReader() {
    QMetaObject::invokeMethod(
        m_worker, [this] { m_store.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

void JournalReader::post(Job job) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, job = std::move(job)] {
            if (!m_store)
                m_store = m_open(&m_openError);
            job(m_store.get(), m_openError);
        },
        Qt::QueuedConnection);
}

} // namespace examora
