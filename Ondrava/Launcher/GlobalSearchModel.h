#pragma once

#include "SelfPerson.h"
#include "GlobalSearch.h"
#include "IncrementalListModel.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class DataStore;
class GlobalSearchIndex;
class MessageSearch;

struct GlobalSearchDeps
{
    DataStore *store = nullptr;
    const SelfPerson *selfPerson = &SelfPerson::none();
    // Shows the hit in the main window, after the host has closed.
    std::function<void(const SearchHit &)> open;
};

// The global search's hit list and selection. The hits are computed once per query and per store
// save of a searched model, never per selection move or redraw; the records' keys are kept in an
// index between keystrokes.
class GlobalSearchModel : public IncrementalListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { HitIdRole = Qt::UserRole + 1, IconRole, TitleRole, SubtitleRole, HeaderRole, DividerRole, SelectedRole };

    // While a view shows the search, the index is made again this long after a save of a
    // searched model; once none has shown it for `releaseAfterHiddenMs`, it is let go of.
    static constexpr int WarmAfterSaveMs = 300;
    static constexpr int ReleaseAfterHiddenMs = 30'000;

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
    // A view showing the search tells each change: the index is made when one shows it and let go
    // of a while after none does.
    Q_INVOKABLE void setViewShown(bool shown);
    void setReleaseAfterHiddenMs(int ms) { m_release.setInterval(ms); }
    // The records the index holds now.
    qsizetype indexedCount() const;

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
    QTimer m_release;
    int m_views = 0;
    QString m_query;
    int m_selected = 0;
    QList<SearchHit> m_hits;
};
