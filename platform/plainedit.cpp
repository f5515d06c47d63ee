// SPDX-License-Identifier: GPL-3.0-or-later
#include "plainedit.h"

#include "services.h"
#include "textcodec.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace examora {

void PlainEdit::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->ignore();
        return;
    }
    if (!isReadOnly() && !event->text().isEmpty() && event->text().at(0).isPrint() &&
        !CanEncodeCp1251(event->text())) {
        services().beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PlainEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!CanEncodeCp1251(event->commitString())) {
        services().beep();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void PlainEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && !CanEncodeCp1251(source->text())) {
        services().beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace examora
