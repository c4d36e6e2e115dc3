#pragma once

#include <QDBusVariant>
#include <QObject>

// The desktop's light or dark preference, from the freedesktop settings portal
// ("org.freedesktop.appearance" "color-scheme"). Without a portal: no preference.
class ColorSchemePortal : public QObject
{
    Q_OBJECT

public:
    enum class Scheme { NoPreference = 0, Dark = 1, Light = 2 };

    explicit ColorSchemePortal(QObject *parent = nullptr);

    Scheme scheme() const;
    bool isAvailable() const;

signals:
    void schemeChanged();

private slots:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void setScheme(uint value);

    Scheme m_scheme = Scheme::NoPreference;
    bool m_available = false;
};
