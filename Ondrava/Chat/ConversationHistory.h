#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QLocale>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DataStore;

// Every stored conversation, most recently changed first, for the history sheet. It follows
// the store live and acts through the chat's own operations.
class ConversationHistory : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the chat screen's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Hooks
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
    };
    enum Roles { IdRole = Qt::UserRole + 1, TitleRole, TimeRole, OpenRole };

    ConversationHistory(DataStore *store, Hooks hooks, QObject *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    const QList<Entry> &entries() const { return m_entries; }

    // Opens the conversation in the chat (stopping a running reply first).
    Q_INVOKABLE void open(qint64 id);
    // Deletes the conversation and its messages at once, without asking.
    Q_INVOKABLE void remove(qint64 id);
    // Reads the store again; also called when the open conversation changes.
    Q_INVOKABLE void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stored (Chinese) title as the interface language shows it.
    static QString shownTitle(const QString &stored, const QString &language);
    // Abbreviated month, day, hour and minute in the user's locale; no year, no seconds.
    static QString shownTime(const QDateTime &time, const QLocale &locale);

signals:
    void countChanged();

private:
    DataStore *m_store;
    Hooks m_hooks;
    QList<Entry> m_entries;
    std::optional<qint64> m_openId;
};
