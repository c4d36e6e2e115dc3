#include "OwnerPasswordWindow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>


OwnerPasswordWindow::OwnerPasswordWindow(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) {}

OwnerPasswordWindow::~OwnerPasswordWindow()
{
    cancelled();
    delete m_window.data();
}

void OwnerPasswordWindow::ask(const QString &reason, const QString &error, Answer answer)
{
    cancelled();
    if (!m_window && m_engine) {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Ondrava/Kit/OwnerPasswordDialog.qml")));
        m_window = qobject_cast<QQuickWindow *>(component.create());
        if (m_window) {
            connect(m_window, SIGNAL(submitted(QString)), this, SLOT(submitted(QString)));
            connect(m_window, SIGNAL(cancelled()), this, SLOT(cancelled()));
        } else {
            qWarning("OwnerPasswordWindow: %s", qPrintable(component.errorString()));
        }
    }
    if (!m_window) {
        if (answer)
            answer(std::nullopt);
        return;
    }
    m_answer = std::move(answer);
    m_window->setProperty("reason", reason);
    m_window->setProperty("error", error);
    m_window->show();
    m_window->requestActivate();
}

void OwnerPasswordWindow::submitted(const QString &password)
{
    // The dialog has cleared its field; from here on the bytes travel alone and are wiped
    // once checked.
    QByteArray bytes = password.toUtf8();
    if (m_answer)
        std::exchange(m_answer, {})(std::move(bytes));
}

void OwnerPasswordWindow::cancelled()
{
    if (m_window && m_window->isVisible())
        m_window->hide();
    if (m_answer)
        std::exchange(m_answer, {})(std::nullopt);
}
