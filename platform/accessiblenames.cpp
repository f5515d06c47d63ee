// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblenames.h"

#include "dialogunits.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <functional>
#include <optional>

namespace examora {

namespace {

// Labels further than this from a field (dialog units) caption something else.
constexpr int kSideGap = 12;
constexpr int kAboveGap = 8;

QRect bounds(const ControlTemplate& c) {
    return QRect(c.x, c.y, c.cx, c.cy);
}

bool sameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool sameColumn(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right();
}

QString text(const ControlTemplate& c) {
    return SpokenCaption(QString::fromUtf8(c.text ? c.text : ""));
}

bool isField(const ControlTemplate& c) {
    return c.kind == ControlKind::Edit;
}

bool isLabel(const ControlTemplate& c) {
    return c.kind == ControlKind::Static && !text(c).isEmpty();
}

class Namer {
  public:
    explicit Namer(const DialogTemplate& tpl) : m_c(tpl.controls), m_names(m_c.size()) {}

    std::vector<QString> all() {
        for (size_t i = 0; i < m_c.size(); ++i)
            name(i);
        std::vector<QString> out;
        for (const auto& n : m_names)
            out.push_back(n.value_or(QString()));
        return out;
    }

  private:
    QString name(size_t i) {
        if (!m_names[i]) {
            m_names[i] = QString(); // a control is never its own caption
            m_names[i] = compute(i);
        }
        return *m_names[i];
    }

    QString compute(size_t i) {
        const ControlTemplate& c = m_c[i];
        switch (c.kind) {
        case ControlKind::Edit:
            return fieldName(i);
        case ControlKind::RadioButton:
            if (!text(c).isEmpty())
                return {};
            if (auto left = nearestLeft(i, isField))
                return name(*left);
            return {};
        default:
            return {};
        }
    }

    QString fieldName(size_t i) {
        const QRect r = bounds(m_c[i]);
        // The smallest titled group box around the field.
        std::optional<size_t> group;
        for (size_t g = 0; g < m_c.size(); ++g) {
            const ControlTemplate& b = m_c[g];
            if (b.kind != ControlKind::GroupBox || text(b).isEmpty() || !bounds(b).contains(r))
                continue;
            if (!group || bounds(m_c[*group]).contains(bounds(b)))
                group = g;
        }
        if (group && fieldsIn(*group) == 1)
            return text(m_c[*group]);
        if (auto label = nearestLeft(i, isLabel)) {
            // "... из [field]": a label between two fields continues the caption of the first.
            if (auto before = nearestLeft(*label, isField))
                if (const QString first = name(*before); !first.isEmpty())
                    return first + u' ' + text(m_c[*label]);
            return text(m_c[*label]);
        }
        if (auto label = nearestAbove(i))
            return text(m_c[*label]);
        return group ? text(m_c[*group]) : QString();
    }

    int fieldsIn(size_t group) const {
        int n = 0;
        for (const ControlTemplate& c : m_c)
            if (isField(c) && bounds(m_c[group]).contains(bounds(c)))
                ++n;
        return n;
    }

    std::optional<size_t> nearestLeft(size_t i,
                                      const std::function<bool(const ControlTemplate&)>& fits) {
        const QRect r = bounds(m_c[i]);
        std::optional<size_t> best;
        for (size_t j = 0; j < m_c.size(); ++j) {
            const QRect o = bounds(m_c[j]);
            if (j == i || !fits(m_c[j]) || !sameRow(r, o) || o.right() > r.left() + 1)
                continue;
            const bool nearEnough = m_c[i].kind == ControlKind::RadioButton
                                        ? true // the row's field, however wide the gap
                                        : r.left() - o.right() <= kSideGap;
            if (nearEnough && (!best || o.right() > bounds(m_c[*best]).right()))
                best = j;
        }
        return best;
    }

    std::optional<size_t> nearestAbove(size_t i) {
        const QRect r = bounds(m_c[i]);
        std::optional<size_t> best;
        for (size_t j = 0; j < m_c.size(); ++j) {
            const QRect o = bounds(m_c[j]);
            if (j == i || !isLabel(m_c[j]) || !sameColumn(r, o) || o.bottom() > r.top() + 1 ||
                r.top() - o.bottom() > kAboveGap)
                continue;
            if (!best || o.bottom() > bounds(m_c[*best]).bottom())
                best = j;
        }
        return best;
    }

    const std::vector<ControlTemplate>& m_c;
    std::vector<std::optional<QString>> m_names;
};

// The caption of a widget laid out live: the label it is the buddy of, else, as for the fields of
// a template, the label on its left on its row.
QString liveCaption(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return {};
    const QList<QLabel*> labels = parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (const QLabel* label : labels)
        if (label->buddy() == w)
            return SpokenCaption(label->text());
    const QRect r = w->geometry();
    const int gap = DialogUnits::forFont(w->font()).toPixelsX(kSideGap);
    const QLabel* best = nullptr;
    for (const QLabel* label : labels) {
        const QRect o = label->geometry();
        if (label->isHidden() || SpokenCaption(label->text()).isEmpty() || !sameRow(r, o) ||
            o.right() >= r.left() || r.left() - o.right() > gap)
            continue;
        if (!best || o.right() > best->geometry().right())
            best = label;
    }
    return best ? SpokenCaption(best->text()) : QString();
}

// A combo box as Qt presents it (the list as its child, the popup as its action), but named by
// its caption; without one it has no name, so the walk of the windows finds it.
class CaptionedComboBox : public QAccessibleWidget {
  public:
    explicit CaptionedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return box()->accessibleName().isEmpty() ? liveCaption(box()) : box()->accessibleName();
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        return box()->isEditable() && child->object() == box()->lineEdit() ? 1 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

  private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* captionedInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new CaptionedComboBox(box);
    return nullptr;
}

} // namespace

QString SpokenCaption(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    out = out.trimmed();
    while (out.endsWith(u':'))
        out.chop(1);
    return out.trimmed();
}

std::vector<QString> AccessibleNames(const DialogTemplate& tpl) {
    return Namer(tpl).all();
}

void InstallCaptionNames() {
    // Factories installed last are asked first, so this one comes before Qt's own.
    static const bool installed = [] {
        QAccessible::installFactory(captionedInterface);
        return true;
    }();
    (void)installed;
}

} // namespace examora
