#pragma once

#include "GlobalSearch.h"

#include <QAbstractListModel>
#include <QPointer>

#include <functional>

class DataStore;

struct GlobalSearchEnvironment
{
    DataStore *store = nullptr;
    std::function<std::optional<qint64>()> selfPersonId;
    // Shows the hit in the main window, after the host has closed.
    std::function<void(const SearchHit &)> open;
};

// The global search's hit list and selection. The hits are computed once per query and per store
// save, never per selection move or redraw.
class GlobalSearchModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { HitIdRole = Qt::UserRole + 1, IconRole, TitleRole, SubtitleRole, HeaderRole, DividerRole, SelectedRole };

    explicit GlobalSearchModel(GlobalSearchEnvironment environment, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int selected() const { return m_selected; }
    void setSelected(int row);
    int count() const { return int(m_hits.size()); }
    const QList<SearchHit> &hits() const { return m_hits; }

    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    // Return: opens the selected hit when the selection is in the list.
    Q_INVOKABLE void activate();
    // A click: closes the host, then shows the hit.
    Q_INVOKABLE void openAt(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void queryChanged();
    void selectedChanged();
    void countChanged();
    void closeRequested();

private:
    void recompute();

    GlobalSearchEnvironment m_env;
    QString m_query;
    int m_selected = 0;
    QList<SearchHit> m_hits;
};
