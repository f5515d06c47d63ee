// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataexchange.h"

#include "boundcontrol.h"
#include "dialog.h"
#include "groupframe.h"
#include "textcodec.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <cstdio>

namespace examora {
namespace {

// A multi-line edit would turn a lone CR into a line break; it is shown as a private-use
// character instead, so it comes back as the byte it was.
constexpr char16_t kLoneCarriageReturn = 0xF80D;

} // namespace

QString ControlText(const QWidget* w) {
    if (auto e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto e = qobject_cast<const QPlainTextEdit*>(w)) {
        // The raw text keeps the no-break spaces that toPlainText() turns into blanks.
        QString t = e->document()->toRawText();
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        t.replace(QChar::LineSeparator, QLatin1Char('\n')); // Shift+Enter
        return t;
    }
    if (auto l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto g = dynamic_cast<const GroupFrame*>(w))
        return g->title();
    return w ? w->windowTitle() : QString();
}

void SetControlText(QWidget* w, const QString& text) {
    if (auto e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        e->setCursorPosition(0);
    } else if (auto e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setPlainText(text);
    } else if (auto l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto g = dynamic_cast<GroupFrame*>(w)) {
        g->setTitle(text);
    } else if (w) {
        w->setWindowTitle(text);
    }
}

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_saving(saveAndValidate) {}

QWidget* DataExchange::widget(int id) const {
    return m_dialog.control(id);
}

void DataExchange::text(int id, std::string& value) {
    QWidget* w = widget(id);
    if (!w)
        return;
    const bool multiLine = qobject_cast<QPlainTextEdit*>(w) != nullptr;
    if (m_saving) {
        QString t = ControlText(w);
        if (multiLine) {
            t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            t.replace(QChar(kLoneCarriageReturn), QLatin1Char('\r'));
        }
        value = ToCp1251(t);
    } else {
        QString t = FromCp1251(value);
        if (multiLine) {
            t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            t.replace(QLatin1Char('\r'), QChar(kLoneCarriageReturn));
        }
        SetControlText(w, t);
    }
}

void DataExchange::text(int id, QString& value) {
    QWidget* w = widget(id);
    if (!w)
        return;
    if (m_saving)
        value = ControlText(w);
    else
        SetControlText(w, value);
}

void DataExchange::text(int id, int& value) {
    QWidget* w = widget(id);
    if (!w)
        return;
    if (m_saving) {
        bool ok = false;
        const int v = ControlText(w).trimmed().toInt(&ok, 10);
        if (ok)
            value = v;
    } else {
        SetControlText(w, QString::number(value));
    }
}

void DataExchange::text(int id, double& value) {
    QWidget* w = widget(id);
    if (!w)
        return;
    if (m_saving) {
        bool ok = false;
        const double v = ControlText(w).trimmed().toDouble(&ok);
        if (ok)
            value = v;
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        SetControlText(w, QString::fromLatin1(buf));
    }
}

void DataExchange::radio(int firstId, int& index) {
    const std::vector<QRadioButton*> group = m_dialog.radioGroup(firstId);
    if (m_saving) {
        index = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                index = int(i);
        return;
    }
    // An exclusive group refuses to uncheck its last button; -1 must clear them all.
    QButtonGroup* g = group.empty() ? nullptr : group.front()->group();
    const bool exclusive = g && g->exclusive();
    if (g)
        g->setExclusive(false);
    for (size_t i = 0; i < group.size(); ++i)
        group[i]->setChecked(int(i) == index);
    if (g)
        g->setExclusive(exclusive);
}

void DataExchange::control(int id, BoundControl& object) {
    QWidget* w = widget(id);
    if (w && object.widget() != w)
        object.Attach(w);
}

} // namespace examora
