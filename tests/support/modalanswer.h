// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

class QWidget;

namespace examora::test {

// Answers a real modal dialog while it is up. The answer is given again at every tick until the
// dialog has closed, since one answer can be taken for something else (a name field that has the
// focus keeps what it holds, and accepting then opens a folder). At the deadline the dialog is
// rejected and the test fails, so a dialog that never closes costs seconds, not the whole run.
class ModalAnswer {
  public:
    // answer gets the active modal widget and says whether it was the dialog it answers.
    explicit ModalAnswer(std::function<bool(QWidget*)> answer,
                         std::chrono::milliseconds deadline = std::chrono::seconds(20));
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // How many times the answer was given; 0 when no dialog of its kind came up.
    int answers() const { return m_answers; }
    bool timedOut() const { return m_timedOut; }

  private:
    void tick();

    std::function<bool(QWidget*)> m_answer;
    std::chrono::milliseconds m_deadline;
    QElapsedTimer m_clock;
    QTimer m_poll;
    int m_answers = 0;
    bool m_timedOut = false;
};

} // namespace examora::test
