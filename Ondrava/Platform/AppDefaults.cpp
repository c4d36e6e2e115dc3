#include "AppDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppDefaults::AppDefaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QVariant AppDefaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

void AppDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void AppDefaults::remove(const QString &key)
{
    m_settings->remove(key);
}

bool AppDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

qint64 AppDefaults::integer(const QString &key) const
{
    bool ok = false;
    const qint64 n = m_settings->value(key).toLongLong(&ok);
    return ok ? n : 0;
}

bool AppDefaults::boolean(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    const QString text = v.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return fallback;
}

QString AppDefaults::string(const QString &key) const
{
    return m_settings->value(key).toString();
}

QStringList AppDefaults::stringList(const QString &key) const
{
    return m_settings->value(key).toStringList();
}

QStringList AppDefaults::allKeys() const
{
    return m_settings->allKeys();
}

void AppDefaults::sync()
{
    m_settings->sync();
}

QString AppDefaults::filePath() const
{
    return m_settings->fileName();
}

bool AppDefaults::isHealthy() const
{
    return m_settings->status() == QSettings::NoError;
}

namespace {
std::unique_ptr<AppDefaults> &defaultsInstance()
{
    static std::unique_ptr<AppDefaults> instance;
    return instance;
}
} // namespace

AppDefaults &appDefaults()
{
    auto &instance = defaultsInstance();
    if (!instance) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(folder);
        instance = std::make_unique<AppDefaults>(folder + QStringLiteral("/settings.ini"));
    }
    return *instance;
}

void setAppDefaultsFile(const QString &filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    defaultsInstance() = std::make_unique<AppDefaults>(filePath);
}
