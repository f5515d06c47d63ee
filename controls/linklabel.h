// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boundcontrol.h"

#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;

namespace examora {

// A static text that is a link: its text in link colours, underlined and in red while the
// pointer is over it, a pointing hand, a tooltip naming the target, and a click that opens the
// target (visited colour on success, beep and an explanation on failure). Takes over the
// dialog's label at each showing through an event filter; the visited state lives with the
// object, so a dialog built afresh for each showing starts unvisited.
class CLinkLabel : public QObject, public BoundControl {
    Q_OBJECT
  public:
    // The hover check is the one timer of the label; every tick it gets runs the check.
    static constexpr int kHoverPeriodMs = 100;

    CLinkLabel();
    ~CLinkLabel() override;

    void Attach(QWidget* widget) override;
    QWidget* widget() const override;

    // The colour the text is drawn in now.
    QColor TextColour() const;

    bool hovering() const { return m_bOverControl; }
    bool visited() const { return m_bVisited; }
    bool hoverTimerActive() const { return m_hoverTimer.isActive(); }
    const QString& target() const { return m_strURL; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void ShrinkToText();
    void AcquireHandCursor();
    void MarkVisited(bool visited);
    void ReportLaunchFailure(int code);
    void OnMouseMove();
    void OnHoverTick();
    void OnClicked();
    void PaintBackground();
    void ApplyLook();

    QColor m_crLinkColour{0, 0, 238};
    QColor m_crVisitedColour{85, 26, 139};
    QColor m_crHoverColour{255, 0, 0};
    bool m_bOverControl = false;
    bool m_bVisited = false;
    // 1 always underlined, 0 never, -1 only while hovering.
    int m_nUnderline = -1;
    QString m_strURL;
    QString m_strTipText;
    QFont m_UnderlineFont;
    QFont m_StdFont;
    std::optional<QCursor> m_hLinkCursor;
    QBasicTimer m_hoverTimer;
    QPointer<QLabel> m_label;
};

} // namespace examora
