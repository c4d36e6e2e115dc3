/*
 * Picks a model name and a computer name by taking the first source that still has text after
 * trimming. Firmware text passes from readDmi through cleanModelText before modelName accepts it.
 * Host names win over the model, so computerName without arguments reads the firmware files only
 * when both host names are blank. Nothing is kept between calls, so a changed host name shows at
 * the next one.
 */
#include "DeviceIdentity.h"

#include "HostName.h"

#include <QCoreApplication>
#include <QFile>

namespace {

QString readDmi(const QString &folder, const char *name)
{
    QFile file(folder + u'/' + QLatin1String(name));
    // A file that is absent or can't be opened gives the same empty text as a blank one, so
    // callers need just one test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the line end goes: blanks before "(" decide whether the name is usable.
    QString text = QString::fromUtf8(file.read(256));
    while (!text.isEmpty() && (text.endsWith(u'\n') || text.endsWith(u'\r')))
        text.chop(1);
    return text;
}

bool isPlaceholder(const QString &text)
{
    static const QStringList placeholders = {
        QStringLiteral("To be filled by O.E.M."), QStringLiteral("To be filled by OEM"),
        QStringLiteral("System Product Name"),    QStringLiteral("System Version"),
        QStringLiteral("Default string"),         QStringLiteral("Not Applicable"),
        QStringLiteral("Not Specified"),          QStringLiteral("None"),
        QStringLiteral("O.E.M."),                 QStringLiteral("OEM"),
        QStringLiteral("Type1ProductConfigId"),   QStringLiteral("Invalid"),
        QStringLiteral("Unknown"),                QStringLiteral("Standard PC"),
    };
    for (const auto &p : placeholders)
        if (text.compare(p, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

namespace DeviceIdentity {

QString cleanModelText(const QString &text)
{
    // The cut comes before the placeholder check, so "Standard PC (Q35)" becomes "Standard PC" and
    // is dropped. Blanks before "(" count as a piece: " (rev 2)" is cut to a blank and gives no
    // name.
    const QStringList pieces = text.split(u'(', Qt::SkipEmptyParts);
    QString out = pieces.isEmpty() ? text : pieces.first();
    out = out.trimmed();
    if (out.isEmpty() || isPlaceholder(out))
        return {};
    return out;
}

QString modelName(const QString &dmiFolder)
{
    const QString vendor = readDmi(dmiFolder, "sys_vendor");
    if (vendor.trimmed().startsWith(QLatin1String("LENOVO"), Qt::CaseInsensitive)) {
        const QString version = cleanModelText(readDmi(dmiFolder, "product_version"));
        if (!version.isEmpty())
            return version;
    }
    const QString product = cleanModelText(readDmi(dmiFolder, "product_name"));
    if (!product.isEmpty())
        return product;
    return QStringLiteral("Linux PC");
}

QString computerName(const QString &prettyHostname, const QString &hostName, const QString &model)
{
    if (!prettyHostname.trimmed().isEmpty())
        return prettyHostname.trimmed();
    if (!hostName.trimmed().isEmpty())
        return hostName.trimmed();
    return model;
}

QString computerName()
{
    const QString pretty = HostName::pretty();
    const QString host = HostName::plain();
    // One of the two names has text here, so the empty model passed on is not reached.
    if (!pretty.trimmed().isEmpty() || !host.trimmed().isEmpty())
        return computerName(pretty, host, QString());
    return modelName();
}

QString appVersion()
{
    return QCoreApplication::applicationVersion();
}

} // namespace DeviceIdentity
