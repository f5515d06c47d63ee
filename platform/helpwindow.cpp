// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpwindow.h"

#include "desktop.h"
#include "services.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace examora {

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent, Qt::Window), m_browser(new QTextBrowser(this)),
      m_back(new QPushButton(QStringLiteral("Назад"), this)),
      m_forward(new QPushButton(QStringLiteral("Вперед"), this)) {
    setWindowTitle(QStringLiteral("Справка"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    m_browser->setAccessibleName(QStringLiteral("Текст справки"));
    // Links are followed here, so that a web link is not loaded as a help page.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Справка") : title);
    });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    resize(720, 560);
}

void HelpWindow::showPage(const QUrl& page) {
    m_browser->setSource(page);
    m_browser->setFocus();
}

void HelpWindow::followLink(const QUrl& link) {
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        m_browser->setSource(target);
        return;
    }
    const int code = LaunchLink(target.toString());
    if (!LaunchSucceeded(code)) {
        services().beep();
        services().messageBox(this, LaunchFailureMessage(code), QApplication::applicationName(),
                              MessageIcon::Warning, MessageButtons::Ok, QString());
    }
}

HelpWindow* HelpWindow::open(QWidget* owner, const QUrl& page) {
    // Owned by the dialog that asked, so it takes input while that dialog is modal.
    auto* w = new HelpWindow(owner ? owner->window() : nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showPage(page);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace examora
