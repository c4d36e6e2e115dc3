#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

// The code in the newest mail to `email` that the cloud service left in `folder`; empty when
// there is none.
inline QString mailedCode(const QString &folder, const QString &email)
{
    QString code;
    for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.contains(QStringLiteral("\r\nTo: ") + email + QStringLiteral("\r\n")))
            continue;
        const auto match = QRegularExpression(QStringLiteral("\\b([0-9]{6})\\b")).match(text.section(QStringLiteral("\r\n\r\n"), 1));
        if (match.hasMatch())
            code = match.captured(1);
    }
    return code;
}
