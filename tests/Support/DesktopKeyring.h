#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The desktop's keyring as a login leaves it, for one test: a session bus of its own that starts
// no service by itself, and gnome-keyring's Secret Service on it with a login keyring (password
// "pw"), unlocked. `available` is false when gnome-keyring is not installed.
class DesktopKeyring
{
public:
    DesktopKeyring();
    ~DesktopKeyring();

    bool available() const { return m_available; }
    QString busAddress() const { return m_address; }
    // A connection of the test's own to the keyring's bus.
    QDBusConnection bus() const;
    // What a program started into this session is given: the bus, and a home of its own.
    QProcessEnvironment environment() const;

    // Stores an item of the program's schema, as the program writes its keys.
    bool store(const QString &account, const QString &secret);
    // Locks the login keyring, as an automatic login leaves it; unlocks it with its password
    // as the user would at the desktop's prompt.
    bool lock();
    bool unlock();

private:
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    bool m_available = false;
};
