#pragma once

#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>

#include <optional>

// The desktop's light or dark preference, from the freedesktop settings portal
// ("org.freedesktop.appearance" "color-scheme"). Without a portal: no preference.
// The portal is asked when the object is made and the answer is awaited only when it is first
// read, so that a slow portal does not hold up what runs in between.
class ColorSchemePortal : public QObject
{
    Q_OBJECT

public:
    enum class Scheme { NoPreference = 0, Dark = 1, Light = 2 };

    explicit ColorSchemePortal(QObject *parent = nullptr);

    Scheme scheme() const;

signals:
    void schemeChanged();

private slots:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void setScheme(uint value);
    // Takes the portal's first answer, waiting for it when it has not come yet.
    void settle() const;

    mutable std::optional<QDBusPendingCall> m_reading;
    mutable Scheme m_scheme = Scheme::NoPreference;
};
