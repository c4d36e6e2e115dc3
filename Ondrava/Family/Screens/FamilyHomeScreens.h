#pragma once

#include "FamilyScreenEngine.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class DataStore;

// The family screens' services: the home's choice, the me tab's summary and the end of its removal notice,
// and a fresh view model for each screen and sheet.
class FamilyHomeScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool inFamily READ inFamily NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The device removal sheet's services (the sync screens), for the old devices notice.
    Q_PROPERTY(QObject *syncScreens READ syncScreens CONSTANT)

public:
    struct Deps
    {
        FamilyScreenEngine *engine = nullptr;
        DataStore *store = nullptr;
        QObject *syncScreens = nullptr;
        std::function<void(const QString &route, qint64 number, const QString &text)> go;
        std::function<void()> back;
        std::function<void(const QString &)> toast;
    };

    explicit FamilyHomeScreens(Deps deps, QObject *parent = nullptr);

    bool inFamily() const;
    bool signedIn() const;
    QString summaryText() const;
    QObject *syncScreens() const { return m_deps.syncScreens; }
    const Deps &deps() const { return m_deps; }

    Q_INVOKABLE void acknowledgeRemoval();
    Q_INVOKABLE void go(const QString &route);
    Q_INVOKABLE QObject *joined();
    Q_INVOKABLE QObject *create();
    Q_INVOKABLE QObject *rename();
    Q_INVOKABLE QObject *addSheet();
    Q_INVOKABLE QObject *member(const QString &uid);
    Q_INVOKABLE QObject *personMenu(qint64 personId);
    // "你的『…』版本较旧…" rows {id, warning} for the user's devices too old for the family.
    Q_INVOKABLE QVariantList oldDevices() const;
    static QVariantList oldDeviceRows(const QList<SyncPeer> &peers);

signals:
    void changed();

private:
    Deps m_deps;
};
