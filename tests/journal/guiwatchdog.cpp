// SPDX-License-Identifier: GPL-3.0-or-later
#include "guiwatchdog.h"

#include <algorithm>

namespace examora::test {

GuiWatchdog::GuiWatchdog() {
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    resume();
}

void GuiWatchdog::tick() {
    m_longest = std::max(m_longest, m_since.restart());
}

void GuiWatchdog::pause() {
    tick();
    m_timer.stop();
}

void GuiWatchdog::resume() {
    m_since.start();
    m_timer.start();
}

} // namespace examora::test
