#pragma once

#include "MergePair.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

class DataStore;
class InboxItem;
class Navigator;

// What the inbox needs besides the records: the family's answers to same-person questions
// and the toaster. The application fills the merge hooks from the family engine.
struct InboxEnvironment
{
    // Merges the private person into the family's and says how it went (toasts and the family
    // reload included).
    std::function<void(const MergePair &)> answerMerge;
    // Remembers the pair as declined, so that it is not asked again.
    std::function<void(const MergePair &)> decline;
    std::function<void()> familyChanged;
    // The user answered an offer of a file in Downloads ("filing.file" or "dismiss").
    std::function<void(const QString &path, const QString &action)> answerFiling;
    std::function<void(const QString &)> toast;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The inbox tab: tool calls that wait for the user's approval, and the items other parts of
// the program post (reminders, expiries, birthdays, suggestions, same-person questions).
class InboxScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList pending READ pending NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY changed)
public:
    InboxScreenModel(DataStore *store, Navigator *navigator, InboxEnvironment environment, QObject *parent = nullptr);

    // The symbol of an item kind; "bell" for reminders and every kind not in the table.
    static QString icon(const QString &kind);

    // {id, conversationId, title}, highest message number first.
    QVariantList pending() const { return m_pending; }
    // {id, kind, icon, title, body, read, time, mergeable}, newest first, without removed ones.
    QVariantList items() const { return m_items; }
    bool hasUnread() const { return m_hasUnread; }
    // Today: the time alone; other days: month and day.
    QString timeText(const QDateTime &created) const;

    // Reads the records again; tells the view only when something it shows changed, so rows
    // are not rebuilt (and animated in) by saves of unrelated records.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void markAllRead();
    Q_INVOKABLE void openItem(qint64 id);
    Q_INVOKABLE void dismissItem(qint64 id);
    Q_INVOKABLE void openPending(qint64 conversationId);
    Q_INVOKABLE void acceptMerge(qint64 id);
    Q_INVOKABLE void declineMerge(qint64 id);

signals:
    void changed();

private:
    QVariantList readPending() const;
    QVariantList readItems() const;
    bool readUnread() const;
    std::shared_ptr<InboxItem> item(qint64 id) const;
    void save();

    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
    InboxEnvironment m_env;
    QVariantList m_pending;
    QVariantList m_items;
    bool m_hasUnread = false;
};
