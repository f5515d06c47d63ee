// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagesink.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class FormWindow;

// The application object: creates the forms, treats the first as the main window, runs the
// message loop and reports errors that a handler leaves unhandled. One exists at a time.
class FormApp {
  public:
    // Without a sink, message boxes are real ones.
    explicit FormApp(MessageSink* sink = nullptr);
    ~FormApp();
    FormApp(const FormApp&) = delete;
    FormApp& operator=(const FormApp&) = delete;

    static FormApp& current();

    // Creates a form, points `ref` at it before its creation event runs, and makes the first
    // form created the main window. `ref` is reset when the application ends.
    template <class Form> void createForm(Form*& ref) {
        auto form = std::make_unique<Form>();
        ref = form.get();
        adopt(std::move(form), [&ref] { ref = nullptr; });
    }

    FormWindow* mainForm() const { return m_mainForm; }
    void showMainForm();
    // Shows the main window and runs the message loop until terminate().
    int run();
    // Ends the program: the loop stops and every window goes away.
    void terminate();
    bool terminated() const { return m_terminated; }

    // Runs an event handler; an error it throws ends it and is reported, and the program goes
    // on.
    void dispatch(const std::function<void()>& handler);
    void reportError(const std::string& text);

    QString title() const { return m_title; }

    // Tests replace the nested loop of a modal show with a call of this hook.
    using ModalHook = std::function<void(FormWindow&)>;
    void setModalHook(ModalHook hook) { m_modalHook = std::move(hook); }
    const ModalHook& modalHook() const { return m_modalHook; }

  private:
    void adopt(std::unique_ptr<FormWindow> form, std::function<void()> clearRef);

    std::unique_ptr<MessageSink> m_ownSink;
    MessageSink* m_sink;
    QString m_title;
    std::vector<std::unique_ptr<FormWindow>> m_forms;
    std::vector<std::function<void()>> m_clearRefs;
    FormWindow* m_mainForm = nullptr;
    ModalHook m_modalHook;
    bool m_looping = false;
    bool m_terminated = false;
};

} // namespace forms
