#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class DataStore;

// What the filing screens reach: the store, the hook every writer calls afterwards (a reminder
// pass), the toaster and the calendar folder. The application fills it from the container;
// tests hand in recorders.
class FilingScreenServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    struct Deps
    {
        DataStore *store = nullptr;
        std::function<void(const QString &)> toast;
        // Where trip events are written; the setting's folder when not given.
        std::function<QString()> calendarFolder;
    };

    explicit FilingScreenServices(Deps deps, QObject *parent = nullptr);

    DataStore *store() const { return m_deps.store; }
    void toast(const QString &text) const;
    QString calendarFolder() const;

private:
    Deps m_deps;
};
