// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/formapp.h"
#include "recordingsink.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QAbstractButton;

// The real program in a temporary current folder: its three forms, message boxes recorded, and
// the mark window's modal show replaced by a look at the windows while it is up.
class PlayerFixture : public testing::Test {
  protected:
    // What the windows looked like while the mark window was up.
    struct ModalLook {
        bool form3Visible = false;
        bool form1Visible = false;
        bool nextEnabled = true;
        QString mark;
        QString question;
    };

    ~PlayerFixture() override;

    // Creates the forms in the program's order and shows the main window.
    void start();
    void startQuiz();
    void choose(int option);
    void next();
    static void click(QAbstractButton* button);

    TempFolder folder;
    RecordingSink sink;
    std::unique_ptr<forms::FormApp> app;
    int modalShows = 0;
    ModalLook modal;
};
