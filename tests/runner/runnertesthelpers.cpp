// SPDX-License-Identifier: GPL-3.0-or-later
#include "runnertesthelpers.h"

#include "journalthread.h"
#include "textcodec.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace examora::test {
namespace {

// No journal thread outlives the tests: one still ending when the program does would meet the
// statics it uses already gone.
class JournalThreadsEnd : public testing::Environment {
  public:
    void TearDown() override {
        EXPECT_TRUE(WaitForJournalThreads(20000)) << "a journal thread did not end";
    }
};
const testing::Environment* const kJournalThreadsEnd =
    testing::AddGlobalTestEnvironment(new JournalThreadsEnd);

} // namespace

QString ExamplePath(const char* fileName) {
    return QDir(QStringLiteral(EXAMORA_EXAMPLES_DIR)).absoluteFilePath(QString::fromUtf8(fileName));
}

std::string ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

} // namespace examora::test
