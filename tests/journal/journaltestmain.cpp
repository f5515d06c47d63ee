// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the journal: an event loop for the sender, and the shared server (if a test
// started one) stopped before the program ends.
#include "journalthread.h"

#include <QCoreApplication>
#include <cstdio>
#include <gmock/gmock.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "pgserver.h"

namespace {
// No journal thread outlives the tests: one still ending when the program does would meet the
// statics it uses already gone.
class StopJournal : public testing::Environment {
  public:
    void TearDown() override {
        EXPECT_TRUE(examora::WaitForJournalThreads(20000)) << "a journal thread did not end";
        examora::test::PgServer::Shared().stop();
    }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Examora"));
    testing::InitGoogleMock(&argc, argv);
    testing::AddGlobalTestEnvironment(new StopJournal);
    const int status = RUN_ALL_TESTS();
#ifdef _WIN32
    // Under Wine a thread that used the PostgreSQL driver now and then dies at its end, in the
    // thread storage of this toolchain, holding the C runtime's thread-key lock; the DLLs' exit
    // then waits for that lock for ever. Every result is out by now, so the process ends here.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    return status;
}
