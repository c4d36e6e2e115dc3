#pragma once

#include "IncrementalListModel.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DataStore;

// The stored conversations, most recently changed first, for the history sheet: a page at a
// time as the sheet scrolls, and only while the sheet is shown (it lets go of its rows when
// the sheet closes). Saves of conversations update the rows it holds in place. It acts
// through the chat's own operations.
class ConversationHistory : public IncrementalListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the chat screen's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    struct Deps
    {
        std::function<std::optional<qint64>()> openId;
        std::function<void(qint64)> open;
        std::function<void(qint64)> remove;
    };
    struct Entry
    {
        qint64 id = 0;
        QString title;
        QDateTime updatedAt;
        bool operator==(const Entry &other) const
        {
            return id == other.id && title == other.title && updatedAt == other.updatedAt;
        }
    };
    enum Roles { IdRole = Qt::UserRole + 1, TitleRole, TimeRole, OpenRole };
    // Rows read at a time.
    static constexpr int pageSize = 50;

    ConversationHistory(DataStore *store, Deps deps, QObject *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }
    bool active() const { return m_active; }
    // On: reads the first page; off: lets go of every row.
    void setActive(bool active);

    // Opens the conversation in the chat (stopping a running reply first).
    Q_INVOKABLE void open(qint64 id);
    // Deletes the conversation and its messages at once, without asking.
    Q_INVOKABLE void remove(qint64 id);
    // Reads the rows it holds again (at least a page); also called when the open conversation changes.
    Q_INVOKABLE void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The stored (Chinese) title as the interface language shows it.
    static QString shownTitle(const QString &stored, const QString &language);
    // Abbreviated month, day, hour and minute in the user's locale; no year, no seconds.
    static QString shownTime(const QDateTime &time, const QLocale &locale);

signals:
    void countChanged();
    void activeChanged();

private:
    // `limit` rows after `after` (none: from the newest), newest first.
    QList<Entry> read(const std::optional<Entry> &after, int limit) const;
    void setEntries(const QList<Entry> &entries);
    void updateOpenRow();

    DataStore *m_store;
    Deps m_deps;
    QList<Entry> m_entries;
    std::optional<qint64> m_openId;
    bool m_active = false;
    bool m_atEnd = false;
};
