#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Sends the account's e-mails: through a configured sendmail-compatible command (the
// recipient appended as its last argument, the message on its standard input), else into a
// folder, one file per message, for a machine without a mail system (and for tests).
class CloudMail : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString sendmail;   // command line, split like a shell would but never run by one
        QString folder;     // used while `sendmail` is empty
        QString from = QStringLiteral("Ondrava <no-reply@localhost>");
        int timeoutMs = 30000;
    };

    explicit CloudMail(Options options, QObject *parent = nullptr);

    // `done(true)` once the message was handed over; `done(false)` when it could not be.
    void send(const QString &to, const QString &subject, const QString &body, std::function<void(bool)> done);

    // The whole message as it is handed over.
    QByteArray message(const QString &to, const QString &subject, const QString &body) const;

private:
    Options m_options;
    // Names of the files sort in the order the messages were written.
    qint64 m_sequence = 0;
};
