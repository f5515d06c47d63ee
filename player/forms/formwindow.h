// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>

class QEventLoop;

namespace forms {

// A top-level form placed where it was designed, with creation, show and close events that run
// through the default error report.
class FormWindow : public QWidget {
  public:
    // Position and size of the outer frame in screen pixels.
    FormWindow(const QString& caption, int left, int top, int width, int height);
    ~FormWindow() override;

    std::function<void()> onCreate;
    std::function<void()> onShow;
    std::function<void()> onClose;

    // Shows the form and runs a nested loop, the other windows blocked, until it is hidden or
    // the program ends. A test's modal hook stands in for the loop.
    void showModal();
    // Runs the close event; the main window then ends the program, any other form hides.
    void closeForm();

    // Called by FormApp once the form is created and its reference set.
    void created();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void runClose();
    void fitFrame();
    void nameControls();

    QSize m_frameSize;
    // The window manager adds its frame after the window is shown; the size is fitted once the
    // frame is known, then left to the user.
    bool m_frameFitted = false;
    QEventLoop* m_modalLoop = nullptr;
};

} // namespace forms
