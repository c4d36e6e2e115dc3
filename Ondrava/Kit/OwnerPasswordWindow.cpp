#include "OwnerPasswordWindow.h"

#include "OwnerPromptState.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

// The window the user was in when the check was asked for: the one with the keyboard, else the
// first shown window of the application. A prompt of no window is a dialog of Qt's hidden
// group leader, placed where the desktop likes, and can sit behind the window it blocks.
QWindow *askingWindow(const QWindow *prompt)
{
    const auto usable = [prompt](QWindow *window) {
        return window && window != prompt && window->isVisible() && window->type() != Qt::Popup
            && window->type() != Qt::ToolTip;
    };
    QWindow *focus = QGuiApplication::focusWindow();
    while (focus && focus->transientParent())
        focus = focus->transientParent();
    if (usable(focus))
        return focus;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (usable(window) && window->type() == Qt::Window)
            return window;
    return nullptr;
}

} // namespace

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
            // Its height follows the texts it shows, laid out after it was placed.
            connect(m_window, &QWindow::heightChanged, this, &OwnerPasswordWindow::centre);
            connect(m_window, SIGNAL(submitted(QString)), this, SLOT(submitted(QString)));
            connect(m_window, SIGNAL(cancelled()), this, SLOT(cancelled()));
            // The sheets of the window behind step aside while it is up.
            connect(m_window, &QWindow::visibleChanged, this, [this](bool shown) {
                if (OwnerPromptState *state = OwnerPromptState::of(m_engine))
                    state->setShown(shown);
            });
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
    // A dialog of the window that asked, over its middle.
    if (!m_window->isVisible()) {
        m_window->setTransientParent(askingWindow(m_window));
        centre();
    }
    m_window->show();
    m_window->requestActivate();
}

void OwnerPasswordWindow::centre()
{
    if (!m_window)
        return;
    if (const QWindow *parent = m_window->transientParent())
        m_window->setPosition(parent->geometry().center() - QPoint(m_window->width() / 2, m_window->height() / 2));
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
