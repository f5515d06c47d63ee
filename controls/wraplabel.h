// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boundcontrol.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;

namespace examora {

// Breaks text into the lines the wrapped label draws. A line is the longest run of whole words
// from its start whose width, without the blank after it, stays below width; the blank a line
// breaks at is dropped, every other blank is kept. A word that alone is too wide gets a line of
// its own (drawn clipped), so the layout always moves on.
QStringList WrapLabelLines(const QString& text, int width,
                           const std::function<int(const QString&)>& measure);

// The font the label draws in, whatever font its dialog gave it: 8 points of
// the sans serif the dialog layouts were drawn for. The desktop's general font is larger on most
// systems and would push the editor's caption onto a second line that its label cannot show.
QFont StockGuiFont();

// A static text control that draws its own text: wrapped at blanks, in the stock GUI font, in
// a colour its dialog sets, over whatever lies behind it. Takes over the dialog's label at each
// showing through an event filter; the colour lives with the dialog object.
class CWrapLabel : public QObject, public BoundControl {
    Q_OBJECT
  public:
    CWrapLabel();
    ~CWrapLabel() override;

    void Attach(QWidget* widget) override;
    QWidget* widget() const override;

    // Stores the colour and repaints; returns the colour in force before the call. A QColor
    // rather than a packed 0x00BBGGRR value: nothing in the program needs the packed form.
    QColor SetLabelColour(const QColor& colour);
    QColor labelColour() const { return m_colour; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Paint();

    QColor m_colour;
    QPointer<QLabel> m_label;
};

} // namespace examora
