// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogtemplate.h"
#include "dialogunits.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QDialog;
class QRadioButton;
class QWidget;

namespace examora {

class DataExchange;
class DialogWindow;

// A dialog object built from a template. The object lives as long as its owner wants; its
// window exists only while it is shown (Create .. DestroyWindow), and is built afresh each time.
class Dialog {
  public:
    explicit Dialog(const DialogTemplate& tpl);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Creates the window, runs it until it ends, destroys it; returns IDOK or IDCANCEL.
    int DoModal(QWidget* owner = nullptr);

    // The first and last steps of DoModal, for the modal runner and for tests.
    void Create(QWidget* owner = nullptr);
    void DestroyWindow();

    // Runs the bindings: true copies controls into members, false the reverse.
    void UpdateData(bool saveAndValidate = true);
    void EndDialog(int result);
    bool isEnded() const { return m_ended; }
    int result() const { return m_result; }

    // As if the button or menu item with this id had been chosen.
    void SendCommand(int id);
    void SendSysCommand(unsigned command) { OnSysCommand(command); }

    QDialog* window() const;
    QWidget* control(int id) const;
    template <class W> W* control(int id) const { return qobject_cast<W*>(control(id)); }
    std::vector<QRadioButton*> radioGroup(int firstId) const;
    QAction* menuAction(int command) const;
    const DialogUnits& units() const { return m_units; }

    // The window system menu, where the desktop lets a program extend it; the items are kept so
    // the commands stay routed (OnSysCommand) wherever they are offered.
    void AppendSystemMenuItem(const QString& text, unsigned command);
    const std::vector<std::pair<QString, unsigned>>& systemMenuItems() const { return m_sysItems; }
    void SetIcon(const QIcon& icon);

    // The program-wide F1 handler, used when a dialog binds no handler of its own to ID_HELP.
    static void SetApplicationHelp(std::function<void()> handler);

  protected:
    virtual void DoDataExchange(DataExchange& dx);
    // Copies out; true gives the focus to the first control with a tab stop.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The Escape key; by default the cancel command, as the close box.
    virtual void OnEscape();
    virtual void OnSysCommand(unsigned command);

    void OnCommand(int id, std::function<void()> handler);

  private:
    friend class DialogWindow;
    void routeCommand(int id);
    void buildControls();
    void buildMenu();

    DialogTemplate m_template;
    DialogUnits m_units;
    QPointer<DialogWindow> m_window;
    std::map<int, QPointer<QWidget>> m_controls;
    std::map<int, QPointer<QAction>> m_menuActions;
    std::map<int, std::function<void()>> m_commands;
    std::vector<std::pair<QString, unsigned>> m_sysItems;
    QIcon m_icon;
    int m_menuHeight = 0;
    int m_result = 0;
    bool m_ended = false;
};

} // namespace examora
