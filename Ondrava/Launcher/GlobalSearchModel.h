#pragma once

#include "GlobalSearch.h"
#include "IncrementalListModel.h"

#include <QTimer>

#include <functional>
#include <memory>

class DataStore;
class GlobalSearchIndex;
class MessageSearch;

struct GlobalSearchDeps
{
    DataStore *store = nullptr;
    std::function<std::optional<qint64>()> selfPersonId;
    // Shows the hit in the main window, after the host has closed.
    std::function<void(const SearchHit &)> open;
};

// The global search's hit list and selection. The hits are computed once per query and per store
// save of a searched model, never per selection move or redraw; the records' keys are kept in an
// index between keystrokes.
class GlobalSearchModel : public IncrementalListModel
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { HitIdRole = Qt::UserRole + 1, IconRole, TitleRole, SubtitleRole, HeaderRole, DividerRole, SelectedRole };

    // The index is made ahead this long after the model and after a save of a searched model.
    static constexpr int WarmAfterStartMs = 3000;
    static constexpr int WarmAfterSaveMs = 300;

    explicit GlobalSearchModel(GlobalSearchDeps deps, QObject *parent = nullptr);
    ~GlobalSearchModel() override;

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

    GlobalSearchDeps m_deps;
    std::unique_ptr<GlobalSearchIndex> m_index;
    // What was said in the conversations, searched off the GUI thread; its answer redraws.
    MessageSearch *m_messages = nullptr;
    QTimer m_warm;
    QString m_query;
    int m_selected = 0;
    QList<SearchHit> m_hits;
};
