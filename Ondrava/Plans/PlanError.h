#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one failure of the plan code: a Chinese sentence shown to the user unchanged.
class PlanError : public std::exception
{
public:
    explicit PlanError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
