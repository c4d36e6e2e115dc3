#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ColorSchemePortal;

// The appearance the windows are drawn in: the user's choice ("system", "light",
// "dark"), with "system" following the desktop's preference.
class Appearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString choice READ choice NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    // Asks the desktop's portal for its preference at once; the answer is read when first needed.
    Appearance();
    ~Appearance() override;

    QString choice() const { return m_choice; }
    bool dark() const;

    // Any text other than "light" and "dark" follows the system.
    void apply(const QString &choice);
    // What the desktop prefers; used while the choice is "system".
    void setSystemDark(bool dark);

signals:
    void changed();

private:
    QString m_choice = QStringLiteral("system");
    mutable bool m_systemDark = false;
    mutable bool m_systemRead = false;
    std::unique_ptr<ColorSchemePortal> m_portal;
};

class SystemPower;

// Raised by one on every system sleep; the agent tells an interrupted reply by it.
qint64 backgroundEpoch();
void bumpBackgroundEpoch();
// The process's one watch of system sleeps (one system bus match); each sleep raises the epoch.
SystemPower &sleepObserver();
