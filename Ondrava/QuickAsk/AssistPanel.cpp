#include "AssistPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

AssistPanel::AssistPanel(const QString &title, const QString &identifier)
{
    // A tool window stays off the task bar; the panel must take the keyboard for its fields.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(title);
    setObjectName(identifier);
    resize(640, 200);
}

QScreen *screenUnderMouse()
{
    const QPoint position = QCursor::pos();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(position))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}
