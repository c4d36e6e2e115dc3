#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

#include <limits>

// The rows of a run a view makes: the first `limit` of its rows model. A run that leaves the
// band lowers it a few rows per turn, so its row items go a few at a time: letting them all
// go in one turn held the window for milliseconds while a long reply streamed.
class MarkdownRunRows : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static constexpr int all = std::numeric_limits<int>::max();

    int limit() const { return m_limit; }
    void setLimit(int limit);

signals:
    void limitChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_limit = all;
};
