#include "forms/formapp.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    forms::FormApp app;
    // The intro window is created first and so becomes the main window.
    app.createForm(Form2);
    app.createForm(Form1);
    app.createForm(Form3);
    return app.run();
}
