// Test entry for tests that need widgets: a QApplication on the offscreen platform.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Examora"));
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
