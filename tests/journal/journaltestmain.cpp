// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the journal: an event loop for the sender, and the shared server (if a test
// started one) stopped before the program ends.
#include "journalthread.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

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
    return RUN_ALL_TESTS();
}
