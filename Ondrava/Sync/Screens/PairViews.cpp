#include "PairViews.h"

#include "ChosenFiles.h"
#include "PairQR.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString alphabet = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");

} // namespace

QString PairViews::groupCode(const QString &code)
{
    return code.left(4) + u'-' + code.mid(4);
}

QString PairViews::countdown(const QDateTime &createdAt, const QDateTime &now)
{
    const double remaining = 300.0 - double(createdAt.msecsTo(now)) / 1000.0;
    const qint64 s = remaining < 1 ? 0 : qint64(remaining);
    return QCoreApplication::translate("PairViews", "%1:%2 后更换 · 在另一台设备上输入它")
        .arg(s / 60)
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString PairViews::platformLabel(const QString &platform)
{
    if (platform == u"android")
        return QStringLiteral("Android");
    if (platform == u"ios")
        return QStringLiteral("iPhone");
    if (platform == u"macos")
        return QStringLiteral("Mac");
    if (platform == u"linux")
        return QStringLiteral("Linux");
    return {};
}

QString PairViews::normalizeCode(const QString &typed)
{
    QString code;
    for (QChar c : typed.toUpper()) {
        if (c.isSpace() || c == u'-')
            continue;
        if (c == u'O')
            c = u'0';
        else if (c == u'I' || c == u'L')
            c = u'1';
        code += c;
    }
    if (code.size() != 8)
        return {};
    for (const QChar c : code)
        if (!alphabet.contains(c))
            return {};
    return code;
}

QVariant PairViews::readQRFile(const QUrl &file)
{
    const QString path = ChosenFiles::localPath(file);
    QFile in(path);
    const QFileInfo info(in);
    if (!ChosenFiles::readRefusal(path).isEmpty() || !info.isFile() || info.size() > maxPictureBytes
        || !in.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QString> text = PairQR::readText(in.read(maxPictureBytes));
    return text ? QVariant(*text) : QVariant();
}
