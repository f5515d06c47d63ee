// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

namespace examora::test {

// What the window's thread does with the journal while something else takes long (a server that
// misbehaves, an upgrade): record, open again (the settings' OK), close (the program's end).
// Each takes milliseconds; a step that waited would take a server's lock limit (2 s), its connect
// limit or the upgrade's seconds at least. The bound lies between, clear of the stalls a machine
// loaded by the rest of the suite gives any thread.
inline constexpr qint64 kNoticeableMs = 1000;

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

// A template for QTemporaryDir for the local journals of a test the watchdog times: on a memory
// file system where there is room on one, so that the stalls it sees are the program waiting
// for the server, not for a disk that the rest of the suite keeps busy.
QString MemoryFolderTemplate();

} // namespace examora::test
