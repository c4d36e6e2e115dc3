#pragma once

#include "AssetGraph.h"
#include "AssetRepository.h"
#include "VaultDeps.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The relation graph page: every asset with a relation as a node placed by a force-directed
// layout (kept until the nodes or the number of relations change; nodes can be dragged), every
// relation as an edge, and the focus on one account with what it depends on and what would
// fall with it. Read again after every save of the library, on a worker over a reader.
class AssetGraphModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(QVariantList nodes READ nodes NOTIFY changed)
    Q_PROPERTY(QVariantList edges READ edges NOTIFY changed)
    Q_PROPERTY(QVariantList legend READ legend CONSTANT)
    // Whether the library has been read: until then the screen says nothing of its relations.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool hasFocus READ hasFocus NOTIFY changed)
    Q_PROPERTY(qint64 focus READ focusId NOTIFY changed)
    Q_PROPERTY(QVariantMap focusCard READ focusCard NOTIFY changed)

public:
    explicit AssetGraphModel(VaultDeps services, QObject *parent = nullptr);

    // Node centres in unit coordinates for the ids and (from, to) pairs, as the layout places them.
    static QHash<qint64, QPointF> layout(const QList<qint64> &ids, const QList<std::pair<qint64, qint64>> &pairs);
    static QString layoutKey(const QList<qint64> &ids, int relationCount);
    // Graphs up to this many nodes are laid out at once; larger ones on a worker thread, shown
    // on the layout's starting circle until it is done (the layout grows with the square of
    // the nodes: 300 take far longer than a frame).
    static constexpr int syncLayoutNodes = 60;

    QVariantList nodes() const;
    QVariantList edges() const;
    static QVariantList legend();
    bool loaded() const { return m_loaded; }
    bool hasFocus() const { return m_focus.has_value(); }
    qint64 focusId() const { return m_focus.value_or(0); }
    QVariantMap focusCard() const;
    QSet<qint64> impactSet() const;
    QSet<qint64> dependencySet() const;
    const QHash<qint64, QPointF> &positions() const { return m_positions; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleFocus(qint64 id);
    Q_INVOKABLE void clearFocus();
    // The pointer at (x, y) in an area of `width` by `height`.
    Q_INVOKABLE void moveNode(qint64 id, double x, double y, double width, double height);

signals:
    void changed();

private:
    void show(AssetRepository::IndexedLibrary indexed);

    VaultDeps m_services;
    AssetLibrary m_library;
    AssetGraph m_graph;
    bool m_loaded = false;
    QList<qint64> m_nodes;
    QHash<qint64, QPointF> m_positions;
    QString m_layoutKey;
    std::optional<qint64> m_focus;
    // Counts layout requests, so a worker's late answer for an older graph is dropped.
    quint64 m_layoutRun = 0;
    // Bumped by every reload, so that only the latest read is shown.
    quint64 m_load = 0;
};
