#pragma once

#include "OwnerAuthenticator.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QQmlEngine;

// The application's own owner-password prompt: the kit's dialog, made once in the
// application's QML engine. A request while one is open cancels the older one.
class OwnerPasswordWindow : public QObject, public OwnerPasswordPrompt
{
    Q_OBJECT

public:
    explicit OwnerPasswordWindow(QQmlEngine *engine, QObject *parent = nullptr);
    ~OwnerPasswordWindow() override;

    void ask(const QString &reason, const QString &error, Answer answer) override;
    QQuickWindow *window() const { return m_window; }

private slots:
    void centre();
    void submitted(const QString &password);
    void cancelled();

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    Answer m_answer;
};
