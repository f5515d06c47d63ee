#include "examoraapp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    examora::CExamoraApp app;
    return app.InitInstance();
}
