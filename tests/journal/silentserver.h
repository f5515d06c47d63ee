// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace examora::test {

// A TCP port on 127.0.0.1 that takes connections and never says a word: the kernel completes
// each handshake, nobody reads. Closing it resets the connections still waiting.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; } // 0 when it could not be made
    void close();

  private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace examora::test
