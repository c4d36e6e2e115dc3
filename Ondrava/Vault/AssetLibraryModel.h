#pragma once

#include "AssetGraph.h"
#include "AssetModels.h"
#include "AssetRepository.h"
#include "VaultDeps.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The asset library: every asset matching the search, the kind filter and the favourites
// switch, one section per kind (in the kinds' order), favourites first, then by title within
// it. Rebuilt from the store whenever it saves, on a worker over a reader of its own (the graph
// and the report of thousands of assets take longer than a frame); the library, graph and
// report are kept per store change, so a keystroke only filters.
class AssetLibraryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY filterChanged)
    Q_PROPERTY(int kindFilter READ kindFilter WRITE setKindFilter NOTIFY filterChanged)
    Q_PROPERTY(bool favoritesOnly READ favoritesOnly WRITE setFavoritesOnly NOTIFY filterChanged)
    Q_PROPERTY(int total READ total NOTIFY contentChanged)
    // Whether the library has been read: until then the screen says nothing of what it holds.
    Q_PROPERTY(bool loaded READ loaded NOTIFY contentChanged)
    Q_PROPERTY(int issueCount READ issueCount NOTIFY contentChanged)
    Q_PROPERTY(int relationCount READ relationCount NOTIFY contentChanged)
    // "全部", "收藏" and one chip per kind that occurs: {text, kind (-1 for all, -2 for favourites), selected}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // The key figures show only while nothing narrows the list.
    Q_PROPERTY(bool showsFigures READ showsFigures NOTIFY filterChanged)
    Q_PROPERTY(int shownCount READ rowCount NOTIFY filterChanged)
    // The rows come a page at a time as the view nears their end.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY filterChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, LoginRole, KindRole, ColorRole, FavoriteRole, DependentsRole,
                StoredTitleRole, SubtitleRole, BadgeRole, SectionRole, TileTextRole, ServiceRole, FirstInSectionRole };

    struct Loaded
    {
        AssetRepository::IndexedLibrary indexed;
        int issueCount = 0;
    };
    // The library read on a worker, begun before the model that shows it is made.
    static QFuture<Loaded> startReading(const VaultDeps &services);

    // Shows `reading` when given one begun since the store's last save, else reads anew.
    explicit AssetLibraryModel(VaultDeps services, QObject *parent = nullptr, std::optional<QFuture<Loaded>> reading = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int kindFilter() const { return m_kindFilter; }
    void setKindFilter(int kind);
    bool favoritesOnly() const { return m_favoritesOnly; }
    void setFavoritesOnly(bool on);
    int total() const { return int(m_library.assets.size()); }
    bool loaded() const { return m_loaded; }
    int issueCount() const { return m_issueCount; }
    int relationCount() const { return int(m_library.relations.size()); }
    QVariantList chips() const;
    bool showsFigures() const { return m_kindFilter < 0 && !m_favoritesOnly && searchText(m_query).isEmpty(); }
    // The row's figure: a quota's use in percent, else how many relations depend on it.
    static QString badge(const Asset &asset, int dependents);

    // Search text: white space (space separators and tabs, not line breaks) trimmed, lower-cased.
    static QString searchText(const QString &query);
    static bool matches(const Asset &asset, std::optional<AssetKind> kind, bool favoritesOnly, const QString &search);

    Q_INVOKABLE void reload();
    bool hasMore() const { return m_shown.size() > m_pageEnd; }
    // Another page of rows, when there are more.
    Q_INVOKABLE void showMore();
    static constexpr int rowsPerPage = 25;
    // The list starts under the search, chips and figures: fewer rows fill the window at first.
    static constexpr int firstPageRows = 12;

signals:
    void filterChanged();
    void contentChanged();
    void chipsChanged();

private:
    void showWhenRead(QFuture<Loaded> reading);
    void show(Loaded loaded);
    void refilter();

    VaultDeps m_services;
    AssetLibrary m_library;
    AssetGraph m_graph;
    int m_issueCount = 0;
    bool m_loaded = false;
    // Bumped by every reload, so that only the latest read is shown.
    quint64 m_load = 0;
    QList<qsizetype> m_shown; // places in m_library.assets
    // The rows given to the view: the first of m_shown.
    qsizetype m_pageEnd = firstPageRows;
    QHash<int, int> m_shownPerKind;
    QString m_query;
    int m_kindFilter = -1;
    bool m_favoritesOnly = false;
};
