#pragma once

#include "RecordDeps.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <QString>

class Day;

// An interface text of the record screens in the current interface language; the Chinese
// text is the key.
QString recordText(const char *key);

// Base of the record screens' view models: holds the dependencies and reloads the screen's
// own queries only after saves that wrote records of the models it shows.
class RecordScreenModel : public QObject
{
    Q_OBJECT
    // A long list shows its first rows; the view asks for more as it nears the end.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)

public:
    explicit RecordScreenModel(RecordDeps deps, QObject *parent = nullptr);

    const RecordDeps &deps() const { return m_deps; }
    // The store's failure text, as every screen shows it when a save did not go through.
    static QString saveFailedText();

    // Called by the view when the screen comes on screen: takes today again and reloads.
    Q_INVOKABLE void appear();

    bool hasMore() const { return m_hasMore; }
    // Shows another page of rows when there are more.
    Q_INVOKABLE void showMore();
    // The first page is what fills the window at its first size (its rows are made with the
    // screen, where each one costs): eleven rows with a line under their title. The view asks for
    // more pages as the scrolling nears the end, or after a frame when a taller window or shorter
    // rows leave room.
    static constexpr int firstPageRows = 11;
    static constexpr int rowsPerPage = 25;

signals:
    void hasMoreChanged();

protected:
    // The model type names whose saves reload this screen.
    void watch(const QSet<QString> &models);
    // Loads the screen again and remembers the day, so `appear` reloads only on another day.
    void reload();
    virtual void loadRecords() = 0;
    // Saves the main context; on failure shows the failure text and returns false.
    bool save();
    void toast(const QString &text) const;
    std::optional<qint64> selfPersonId() const;
    QDateTime now() const { return m_deps.clock->now(); }
    Day today() const;
    // How many rows a long list shows now, and whether it has more than that.
    int shownRows() const { return m_shownRows; }
    void setHasMore(bool more);
    // Back to the first page (a new search).
    void showFirstPage() { m_shownRows = m_firstPageRows; }
    // A list whose rows cost more than most shows fewer at a time; before the first load.
    void setPageRows(int rows) { m_shownRows = m_firstPageRows = m_pageRows = rows; }
    // A list of taller rows fills the window with fewer; before the first load.
    void setFirstPageRows(int rows) { m_shownRows = m_firstPageRows = rows; }

    RecordDeps m_deps;

private:
    QSet<QString> m_models;
    int m_shownRows = firstPageRows;
    int m_firstPageRows = firstPageRows;
    int m_pageRows = rowsPerPage;
    std::optional<qint64> m_loadedDay;
    bool m_hasMore = false;
};
