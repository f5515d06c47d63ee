// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the journal: an event loop for the sender, and the shared server (if a test
// started one) stopped before the program ends.
#include "journalthread.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

#ifndef _WIN32 // no server tests on Windows, which has no PostgreSQL driver
#include "pgserver.h"
#endif

namespace {
// No journal thread outlives the tests: one still ending when the program does would meet the
// statics it uses already gone.
class StopJournal : public testing::Environment {
  public:
    void TearDown() override {
        EXPECT_TRUE(examora::WaitForJournalThreads(20000)) << "a journal thread did not end";
#ifndef _WIN32
        examora::test::PgServer::Shared().stop();
#endif
    }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Examora"));
    testing::InitGoogleMock(&argc, argv);
    testing::AddGlobalTestEnvironment(new StopJournal);
    return RUN_ALL_TESTS();
}
