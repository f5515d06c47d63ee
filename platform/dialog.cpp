// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog.h"

#include "accessiblenames.h"
#include "commandids.h"
#include "cp1251validator.h"
#include "dataexchange.h"
#include "flatbuttonstyle.h"
#include "groupframe.h"
#include "picture.h"
#include "plainedit.h"
#include "services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

namespace examora {

namespace {
std::function<void()>& applicationHelp() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

// The window of a Dialog: routes the keyboard and the close box to the dialog's commands.
class DialogWindow : public QDialog {
  public:
    DialogWindow(Dialog& owner, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), m_owner(owner) {}

    void accept() override { m_owner.routeCommand(IDOK); }
    void reject() override { m_owner.routeCommand(IDCANCEL); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QDialog::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The focused push button, else the default one, else the OK command.
            if (auto b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
                b->click();
            } else if (QPushButton* d = defaultButton(); d && d->isEnabled()) {
                d->click();
            } else {
                m_owner.routeCommand(IDOK);
            }
            break;
        case Qt::Key_Escape:
            m_owner.OnEscape();
            break;
        case Qt::Key_F1:
            m_owner.routeCommand(ID_HELP);
            break;
        default:
            QDialog::keyPressEvent(event);
            return;
        }
        event->accept();
    }

  private:
    QPushButton* defaultButton() const {
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->isDefault())
                return b;
        return nullptr;
    }

    Dialog& m_owner;
};

Dialog::Dialog(const DialogTemplate& tpl) : m_template(tpl) {}

Dialog::~Dialog() {
    DestroyWindow();
}

int Dialog::DoModal(QWidget* owner) {
    Create(owner);
    const int r = services().runModal(*this);
    DestroyWindow();
    return r;
}

void Dialog::Create(QWidget* owner) {
    DestroyWindow();
    m_ended = false;
    m_result = 0;
    if (!owner)
        owner = QApplication::activeModalWidget();

    Qt::WindowFlags flags = (m_template.windowStyle & ws::AppWindow) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_template.windowStyle & ws::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_template.windowStyle & ws::MinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;

    m_window = new DialogWindow(*this, owner ? owner->window() : nullptr, flags);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowTitle(QString::fromUtf8(m_template.caption));
    const QFont font = DialogFont(m_template.fontName, m_template.fontPoints);
    m_window->setFont(font);
    m_units = DialogUnits::forFont(font);
    if (!m_icon.isNull())
        m_window->setWindowIcon(m_icon);

    buildMenu();
    buildControls();
    m_window->setFixedSize(m_units.toPixelsX(m_template.cx),
                           m_units.toPixelsY(m_template.cy) + m_menuHeight);

    if (OnInitDialog()) {
        for (const ControlTemplate& c : m_template.controls) {
            QWidget* w = control(c.id);
            if ((c.style & cs::TabStop) && w && w->focusPolicy() != Qt::NoFocus && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void Dialog::DestroyWindow() {
    if (m_window) {
        DialogWindow* w = m_window;
        m_window = nullptr;
        w->hide();
        delete w;
    }
    m_controls.clear();
    m_menuActions.clear();
    m_menuHeight = 0;
}

void Dialog::buildMenu() {
    if (m_template.menu.empty())
        return;
    auto* bar = new QMenuBar(m_window);
    std::map<std::string, QMenu*> popups;
    for (const MenuItemTemplate& item : m_template.menu) {
        QMenu*& menu = popups[item.popup];
        if (!menu)
            menu = bar->addMenu(QString::fromUtf8(item.popup));
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        const int command = item.command;
        QObject::connect(action, &QAction::triggered, m_window,
                         [this, command] { routeCommand(command); });
        m_menuActions[command] = action;
    }
    m_menuHeight = bar->sizeHint().height();
    bar->setGeometry(0, 0, m_units.toPixelsX(m_template.cx), m_menuHeight);
}

void Dialog::buildControls() {
    QWidget* previousTab = nullptr;
    std::vector<QWidget*> groupBoxes;
    QButtonGroup* radios = nullptr;
    const QPalette readOnlyPalette = [this] {
        QPalette p = m_window->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        return p;
    }();

    for (const ControlTemplate& c : m_template.controls) {
        const QString text = QString::fromUtf8(c.text ? c.text : "");
        QWidget* w = nullptr;
        if (c.kind != ControlKind::RadioButton || (c.style & cs::Group))
            radios = nullptr;

        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new QPushButton(text, m_window);
            b->setAutoDefault(false);
            b->setDefault(c.kind == ControlKind::DefPushButton);
            if (c.style & cs::Flat)
                b->setStyle(FlatButtonStyle::instance());
            const int id = c.id;
            QObject::connect(b, &QPushButton::clicked, m_window, [this, id] { routeCommand(id); });
            w = b;
            break;
        }
        case ControlKind::Edit: {
            const int px = m_units.toPixelsY(c.cy);
            const bool border =
                !(c.style & cs::NoBorder) && px >= QFontMetrics(m_window->font()).height() + 4;
            if (c.style & cs::MultiLine) {
                auto* e = new PlainEdit(m_window);
                e->setReadOnly(c.style & cs::ReadOnly);
                e->setLineWrapMode((c.style & cs::AutoHScroll) ? QPlainTextEdit::NoWrap
                                                               : QPlainTextEdit::WidgetWidth);
                e->setVerticalScrollBarPolicy((c.style & cs::VScrollBar) ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                e->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
                e->document()->setDocumentMargin(1);
                e->setTabChangesFocus(true);
                w = e;
            } else {
                auto* e = new QLineEdit(m_window);
                // Lines have no length limit; the default one would cut them at copy out.
                e->setMaxLength(std::numeric_limits<int>::max());
                e->setReadOnly(c.style & cs::ReadOnly);
                e->setFrame(border);
                if (!border) {
                    // A borderless edit shows its text from the top left corner, like a label,
                    // so narrow number fields keep all their digits.
                    e->setTextMargins(-2, 0, -2, 0);
                    e->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                }
                // A password is never exchanged as test text: any character may stand in it.
                if (c.style & cs::Password)
                    e->setEchoMode(QLineEdit::Password);
                // Text bound for a Windows-1251 file keeps to what that code page holds.
                else if (!(c.style & cs::Unicode))
                    e->setValidator(new Cp1251Validator(e));
                w = e;
            }
            if (c.style & cs::ReadOnly)
                w->setPalette(readOnlyPalette);
            break;
        }
        case ControlKind::Static: {
            auto* l = new QLabel(text, m_window);
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(!(c.style & cs::NoWordWrap));
            Qt::Alignment a = Qt::AlignTop;
            a |= (c.style & cs::Center)  ? Qt::AlignHCenter
                 : (c.style & cs::Right) ? Qt::AlignRight
                                         : Qt::AlignLeft;
            if (c.style & cs::CenterImage)
                a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
            l->setAlignment(a);
            if (c.style & cs::Border)
                l->setFrameShape(QFrame::Box);
            w = l;
            break;
        }
        case ControlKind::GroupBox: {
            // Drawn behind the controls it surrounds and never in their way.
            auto* g = new GroupFrame(text, m_window);
            groupBoxes.push_back(g);
            w = g;
            break;
        }
        case ControlKind::Picture: {
            auto* l = new QLabel(m_window);
            l->setPixmap(ReadPicture(text));
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = l;
            break;
        }
        case ControlKind::ListBox: {
            auto* l = new QListWidget(m_window);
            l->setSelectionMode(QAbstractItemView::SingleSelection);
            // Lines are shown whole, wrapped to the list's width, rather than cut or scrolled.
            l->setWordWrap(true);
            l->setTextElideMode(Qt::ElideNone);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            l->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            // The template's text names the list for screen readers; a list shows no caption.
            l->setAccessibleName(text);
            w = l;
            break;
        }
        case ControlKind::RadioButton: {
            // The template's group makes the buttons exclusive, whatever their parent. They stay
            // auto-exclusive all the same: Qt presents a button that is not as a check box.
            auto* r = new QRadioButton(text, m_window);
            if (!radios)
                radios = new QButtonGroup(m_window);
            radios->addButton(r);
            w = r;
            break;
        }
        }

        w->setObjectName(QStringLiteral("control%1").arg(c.id));
        w->setGeometry(m_units.toPixels(c.x, c.y, c.cx, c.cy).translated(0, m_menuHeight));
        const bool focusable = c.kind != ControlKind::Static && c.kind != ControlKind::GroupBox &&
                               c.kind != ControlKind::Picture;
        if (!focusable)
            w->setFocusPolicy(Qt::NoFocus);
        else if (c.style & cs::TabStop)
            w->setFocusPolicy(Qt::StrongFocus);
        else
            w->setFocusPolicy(Qt::ClickFocus);
        if (focusable && (c.style & cs::TabStop)) {
            if (previousTab)
                QWidget::setTabOrder(previousTab, w);
            previousTab = w;
        }
        if (c.id != IDC_STATIC)
            m_controls.emplace(c.id, w);
    }
    for (QWidget* g : groupBoxes)
        g->lower();

    // Screen readers read a field by the caption beside it.
    const std::vector<QString> names = AccessibleNames(m_template);
    for (size_t i = 0; i < names.size(); ++i) {
        const ControlTemplate& c = m_template.controls[i];
        if (names[i].isEmpty() || c.id == IDC_STATIC)
            continue;
        if (QWidget* w = control(c.id); w && w->accessibleName().isEmpty())
            w->setAccessibleName(names[i]);
    }
}

std::vector<QRadioButton*> Dialog::radioGroup(int firstId) const {
    std::vector<QRadioButton*> group;
    bool inGroup = false;
    for (const ControlTemplate& c : m_template.controls) {
        if (!inGroup) {
            inGroup = c.id == firstId && c.kind == ControlKind::RadioButton;
        } else if (c.kind != ControlKind::RadioButton || (c.style & cs::Group)) {
            break;
        }
        if (inGroup)
            if (auto r = control<QRadioButton>(c.id))
                group.push_back(r);
    }
    return group;
}

void Dialog::UpdateData(bool saveAndValidate) {
    if (!m_window)
        return;
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
}

void Dialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (m_window)
        m_window->done(result);
}

void Dialog::SendCommand(int id) {
    routeCommand(id);
}

QDialog* Dialog::window() const {
    return m_window;
}

QWidget* Dialog::control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second.data();
}

QAction* Dialog::menuAction(int command) const {
    auto it = m_menuActions.find(command);
    return it == m_menuActions.end() ? nullptr : it->second.data();
}

void Dialog::AppendSystemMenuItem(const QString& text, unsigned command) {
    // Each showing builds the window anew and asks again; the menu keeps one item per command.
    for (auto& item : m_sysItems)
        if (item.second == command) {
            item.first = text;
            return;
        }
    m_sysItems.emplace_back(text, command);
}

void Dialog::SetIcon(const QIcon& icon) {
    m_icon = icon;
    if (m_window)
        m_window->setWindowIcon(icon);
}

void Dialog::SetApplicationHelp(std::function<void()> handler) {
    applicationHelp() = std::move(handler);
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void Dialog::OnEscape() {
    routeCommand(IDCANCEL);
}

void Dialog::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0) == SC_CLOSE)
        routeCommand(IDCANCEL);
}

void Dialog::OnCommand(int id, std::function<void()> handler) {
    m_commands[id] = std::move(handler);
}

void Dialog::routeCommand(int id) {
    if (auto it = m_commands.find(id); it != m_commands.end()) {
        it->second();
    } else if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    } else if (id == ID_HELP && applicationHelp()) {
        applicationHelp()();
    }
}

} // namespace examora
