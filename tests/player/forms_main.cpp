// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests need a QApplication before any widget; headless unless told otherwise.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As in the test main of Examora's windows: Wine passes no QT_ variables on.
    if (qEnvironmentVariableIsSet("EXAMORA_TEST_FONTS"))
        qputenv("QT_QPA_FONTDIR", qgetenv("EXAMORA_TEST_FONTS"));
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
