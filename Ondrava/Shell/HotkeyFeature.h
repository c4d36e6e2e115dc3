#pragma once

#include "HotkeyRegistrar.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The sections of the hotkey settings, in display order.
enum class HotkeyGroup { common, toolbox, assistant };
QString hotkeyGroupTitle(HotkeyGroup group);

class HotkeyState;

// One desk function on a global key combination.
struct HotkeyFeature
{
    QString id;
    QString title;
    QString subtitle;
    std::optional<KeyCombo> releaseDefault;
    QString icon;
    HotkeyGroup group = HotkeyGroup::common;

    // The stored switch "hotkey.<id>.enabled"; on when absent or not a Boolean.
    bool isEnabled() const;
    // The stored combination, the default when none is stored or it cannot be read, none
    // when the user cleared it.
    std::optional<KeyCombo> combo() const;
    // Stores a combination (the default removes the stored one); none clears it.
    void setCombo(const std::optional<KeyCombo> &combo) const;
    // Whether a combination of the user's is stored, the cleared marker included.
    bool isCustomized() const;
    // Forgets the stored switch and combination; registers nothing by itself.
    void resetToDefault() const;
    // Brings the registration on `state`'s registrar in line with the stored choice; the
    // error text or none.
    std::optional<QString> apply(HotkeyState &state) const;

    // The ten features in table order.
    static const QList<HotkeyFeature> &all();
    static std::optional<HotkeyFeature> byId(const QString &id);
    // Every feature back to its defaults, then applied in table order.
    static void resetAll(HotkeyState &state);
};

// The application's key grabs: what a press of each feature does, raised on every apply, with
// the last error of each feature. Each container owns one.
class HotkeyState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the container")
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    // Without a registrar (no X11 session) every registration is refused.
    explicit HotkeyState(std::shared_ptr<HotkeyRegistrar> registrar = nullptr, QObject *parent = nullptr)
        : QObject(parent), m_registrar(std::move(registrar))
    {
    }

    int revision() const { return m_revision; }
    void bump();
    QVariantMap errorMap() const { return m_errors; }
    QString error(const QString &id) const { return m_errors.value(id).toString(); }
    void setError(const QString &id, const std::optional<QString> &text);
    // What a press of the feature does; none until the feature's own code installs it.
    std::function<void()> action(const QString &id) const { return m_actions.value(id); }
    void setAction(const QString &id, std::function<void()> action);

    HotkeyRegistrar *registrar() const { return m_registrar.get(); }

signals:
    void revisionChanged();
    void errorsChanged();

private:
    int m_revision = 0;
    QVariantMap m_errors;
    QHash<QString, std::function<void()>> m_actions;
    std::shared_ptr<HotkeyRegistrar> m_registrar;
};

