// Test entry for the journal: an event loop for the sender, and the shared server (if a test
// started one) stopped before the program ends.
#include <QCoreApplication>
#include <gmock/gmock.h>

#ifndef _WIN32 // no server tests on Windows, which has no PostgreSQL driver
#include "pgserver.h"

namespace {
class StopServer : public testing::Environment {
  public:
    void TearDown() override { examora::test::PgServer::Shared().stop(); }
};
} // namespace
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Examora"));
    testing::InitGoogleMock(&argc, argv);
#ifndef _WIN32
    testing::AddGlobalTestEnvironment(new StopServer);
#endif
    return RUN_ALL_TESTS();
}
