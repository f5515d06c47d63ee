// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boundcontrol.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QMouseEvent;
class QPushButton;

namespace examora {

// The command button of the working dialogs: a tooltip of its own, a hover flag, a pushed look
// that follows the topmost widget under the pointer while the left button is held, a double
// click that counts as a second press, and a held press that ends when the focus goes.
// Takes over the dialog's push button at each showing through an event filter; the flags live
// with the dialog object, not with the window.
class CHoverButton : public QObject, public BoundControl {
    Q_OBJECT
  public:
    CHoverButton();
    ~CHoverButton() override;

    void Attach(QWidget* widget) override;
    QWidget* widget() const override;

    // Called in the dialog's initialisation, once the button is bound; a later call only
    // changes the text.
    void SetTooltipText(const QString& text);

    bool hovering() const { return m_bHover; }
    bool leftButtonHeld() const { return m_bLButtonDown; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnMouseMove(QMouseEvent* event);
    void OnMouseLeave();
    void OnLButtonDown();
    void OnLButtonUp();
    void OnLButtonDblClk(QMouseEvent* event);
    void OnKillFocus();

    bool m_bHover = false;
    bool m_bLButtonDown = false;
    QPointer<QPushButton> m_button;
};

} // namespace examora
