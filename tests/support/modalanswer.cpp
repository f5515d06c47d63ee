// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalanswer.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace examora::test {

ModalAnswer::ModalAnswer(std::function<bool(QWidget*)> answer, std::chrono::milliseconds deadline)
    : m_answer(std::move(answer)), m_deadline(deadline) {
    m_clock.start();
    QObject::connect(&m_poll, &QTimer::timeout, [this] { tick(); });
    m_poll.start(10);
}

void ModalAnswer::tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (m_timedOut || m_clock.elapsed() > m_deadline.count()) {
        // Past the deadline every modal window is refused, so that the test ends.
        if (!m_timedOut)
            ADD_FAILURE() << "the dialog \"" << modal->windowTitle().toStdString()
                          << "\" was still open after " << m_deadline.count() << " ms of answers";
        m_timedOut = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (m_answer(modal))
        ++m_answers;
}

} // namespace examora::test
