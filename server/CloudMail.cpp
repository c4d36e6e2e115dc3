#include "CloudMail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTimer>
#include <QUuid>

CloudMail::CloudMail(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

QByteArray CloudMail::message(const QString &to, const QString &subject, const QString &body) const
{
    // Addresses were checked to hold no white space or control characters, so no header
    // can be added through them; the subject is encoded as one RFC 2047 word.
    const QByteArray encodedSubject = "=?UTF-8?B?" + subject.toUtf8().toBase64() + "?=";
    QByteArray text = body.toUtf8();
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    return "From: " + m_options.from.toUtf8() + "\r\nTo: " + to.toUtf8() + "\r\nSubject: " + encodedSubject
        + "\r\nDate: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), u"ddd, dd MMM yyyy hh:mm:ss +0000").toLatin1()
        + "\r\nMessage-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@ondrava>"
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + text + "\r\n";
}

void CloudMail::send(const QString &to, const QString &subject, const QString &body, std::function<void(bool)> done)
{
    const QByteArray data = message(to, subject, body);
    if (m_options.sendmail.isEmpty()) {
        if (m_options.folder.isEmpty() || !QDir().mkpath(m_options.folder)) {
            done(false);
            return;
        }
        QFile::setPermissions(m_options.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString name = QDir(m_options.folder)
                                 .filePath(QStringLiteral("%1-%2-%3.eml")
                                               .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                                               .arg(++m_sequence, 8, 10, QLatin1Char('0'))
                                               .arg(QUuid::createUuid().toString(QUuid::Id128)));
        // Whole or not at all under its name, but not waited for on the disk: a flush of the
        // file would wait for every write the disk has pending, the relay's included, and a
        // code lost with the power is asked for again.
        QFile file(name + QStringLiteral(".part"));
        const bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(data) == data.size()
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && file.flush() && file.rename(name);
        if (!ok)
            file.remove();
        done(ok);
        return;
    }
    QStringList arguments = QProcess::splitCommand(m_options.sendmail);
    if (arguments.isEmpty()) {
        done(false);
        return;
    }
    const QString program = arguments.takeFirst();
    arguments << to;
    auto *process = new QProcess(this);
    auto finished = std::make_shared<bool>(false);
    auto end = [process, finished, done](bool ok) {
        if (*finished)
            return;
        *finished = true;
        process->disconnect();
        if (process->state() != QProcess::NotRunning)
            process->kill();
        process->deleteLater();
        done(ok);
    };
    connect(process, &QProcess::finished, this, [process, end](int code, QProcess::ExitStatus status) {
        Q_UNUSED(process);
        end(status == QProcess::NormalExit && code == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            end(false);
    });
    QTimer::singleShot(m_options.timeoutMs, process, [end] { end(false); });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (*finished || process->state() == QProcess::NotRunning)
        return end(false);
    process->write(data);
    process->closeWriteChannel();
}
