#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>

class DataStore;
class Navigator;

// The goals that are not archived, newest first, with progress over their steps.
class GoalsScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList goals READ goals NOTIFY changed)
    Q_PROPERTY(bool canOpenGoal READ canOpenGoal NOTIFY changed)
public:
    GoalsScreenModel(DataStore *store, Navigator *navigator, QObject *parent = nullptr);

    QVariantList goals() const;
    // Whether the window has the goal screen; until then goals are listed but not opened.
    bool canOpenGoal() const;
    Q_INVOKABLE void refresh() { emit changed(); }
    // 0 opens the new-goal form.
    Q_INVOKABLE void openGoal(qint64 id);

signals:
    void changed();

private:
    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
};
