// SPDX-License-Identifier: GPL-3.0-or-later
#include "examoraversion.h"
#include "forms/formapp.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they work on a terminal without a display; every other
    // argument is Qt's, as before.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs("Использование: examora-player [--help | --version]\n"
                       "Викторина: текст из text.txt, затем вопросы из questions.txt текущей\n"
                       "папки, по три варианта ответа, и школьная оценка от 2 до 5.\n",
                       stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("examora-player " EXAMORA_VERSION "\n", stdout);
            return 0;
        }
    }
    QApplication qtApp(argc, argv);
    // Lets a Wayland desktop match the windows to the menu entry, as StartupWMClass does on X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("examora-player"));
    forms::FormApp app;
    // The intro window is created first and so becomes the main window.
    app.createForm(Form2);
    app.createForm(Form1);
    app.createForm(Form3);
    return app.run();
}
