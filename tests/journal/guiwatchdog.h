// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace examora::test {

// A timer on the thread that made it (the window's thread in the tests), ticking every 10 ms:
// the longest gap between two ticks is the longest that thread was held up.
class GuiWatchdog {
  public:
    GuiWatchdog();
    // Around the test's own blocking calls (starting and stopping a server).
    void pause();
    void resume();
    qint64 longestStallMs() const { return m_longest; }

  private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

} // namespace examora::test
