#pragma once

#include "Clock.h"
#include "InboxRowsModel.h"
#include "MergePair.h"
#include "Toasts.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DataStore;
class InboxItem;
class Navigator;
class ToolRegistry;

// What the inbox needs besides the records: the family's answers to same-person questions
// and the toaster. The application fills the merge hooks from the family engine.
struct InboxDeps
{
    // Merges the private person into the family's and says how it went (toasts and the family
    // reload included).
    std::function<void(const MergePair &)> answerMerge;
    // Remembers the pair as declined, so that it is not asked again.
    std::function<void(const MergePair &)> decline;
    std::function<void()> familyChanged;
    // The user answered an offer of a file in Downloads ("filing.file" or "dismiss").
    std::function<void(const QString &path, const QString &action)> answerFiling;
    Toasts *toasts = &Toasts::none();
    // The registered tools, whose titles a waiting call is shown with; none shows the stored title.
    const ToolRegistry *tools = nullptr;
    const Clock *clock = &Clock::system();
};

// The inbox tab: tool calls that wait for the user's approval, and the items other parts of
// the program post (reminders, expiries, birthdays, suggestions, same-person questions). It
// holds rows only while the screen shows them: the newest page first, more as the view nears
// their end; saves of inbox items and messages update the rows it holds in place.
class InboxScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // Told apart from `changed`, and only when they changed: a view makes their rows again at
    // every notice (as it would for a page more of items).
    Q_PROPERTY(QVariantList pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(InboxRowsModel *items READ items CONSTANT)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    InboxScreenModel(DataStore *store, Navigator *navigator, InboxDeps deps, QObject *parent = nullptr);

    // Rows read when the screen opens: about what fills the window below the section titles,
    // since the view makes every row it is given with the page; the waiting tool calls listed
    // above the items are rows of it.
    static constexpr int firstPage = 9;
    // Items added each time the view nears the end of those it shows.
    static constexpr int pageSize = 25;
    // The most waiting tool calls listed.
    static constexpr int pendingLimit = 50;

    // The symbol of an item kind; "bell" for reminders and every kind not in the table.
    static QString icon(const QString &kind);

    // {id, conversationId, title}, highest message number first.
    QVariantList pending() const { return m_pending; }
    // Newest first, without removed ones.
    InboxRowsModel *items() { return &m_items; }
    bool hasUnread() const { return m_hasUnread; }
    // More items than the rows shown.
    bool hasMore() const { return m_hasMore; }
    bool active() const { return m_active; }
    // On while the screen is shown: reads its first page; off lets go of every row once the
    // event loop turns (after the page that showed them).
    void setActive(bool active);
    // Today: the time alone; other days: month and day.
    QString timeText(const QDateTime &created) const;

    // Reads the rows it holds again; tells the view only when something it shows changed, so
    // rows are not rebuilt (and animated in) by saves of unrelated records.
    Q_INVOKABLE void refresh();
    // Another page of items, when there are more.
    Q_INVOKABLE void showMore();
    Q_INVOKABLE void markAllRead();
    Q_INVOKABLE void openItem(qint64 id);
    Q_INVOKABLE void dismissItem(qint64 id);
    Q_INVOKABLE void openPending(qint64 conversationId);
    Q_INVOKABLE void acceptMerge(qint64 id);
    Q_INVOKABLE void declineMerge(qint64 id);

signals:
    void changed();
    void pendingChanged();
    void activeChanged();

private:
    QVariantList readPending() const;
    QList<InboxRowsModel::Row> readItems(bool *more) const;
    bool readUnread() const;
    void refreshPending();
    void refreshItems();
    // The rows shown, without the unread count.
    void readRows();
    // Lets go of every row, once the screen has gone.
    void releaseRows();
    std::shared_ptr<InboxItem> item(qint64 id) const;
    void save();

    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
    InboxDeps m_deps;
    QVariantList m_pending;
    InboxRowsModel m_items;
    int m_shown = firstPage;
    bool m_hasUnread = false;
    bool m_hasMore = false;
    bool m_active = false;
};
