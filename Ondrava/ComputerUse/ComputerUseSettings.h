#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The feature's settings row and what the plan card reads of the application: the switch
// "computerUse.enabled", whether the desktop lets the agent work, and the fill labels.
class ComputerUseSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY trustedChanged)

public:
    struct Deps
    {
        std::function<bool()> trusted;
        // Why the agent cannot work on this desktop at all (Wayland), else empty.
        std::function<QString()> unavailableReason;
        std::function<QMap<QString, QString>(const QString &language)> fillLabels;
    };

    explicit ComputerUseSettings(Deps deps, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool trusted() const;
    QString subtitle() const;
    Q_INVOKABLE QVariantMap fillLabels() const;
    // Asked again each time the application becomes active, once something has read it.
    Q_INVOKABLE void refresh();

signals:
    void enabledChanged();
    void trustedChanged();

private:
    // The desktop is asked when first read, not when this is made: asking opens an X connection
    // and makes a bus call, and nothing the start shows reads it.
    void ask() const;

    Deps m_deps;
    bool m_enabled = true;
    mutable bool m_asked = false;
    mutable bool m_trusted = false;
    mutable QString m_unavailable;
};
