/*
 * Turns the asset library into a drawable graph: nodes at fractional positions, coloured edges and
 * a card for the focused asset. Each reload reads the library and its index through the store, and
 * show then swaps both in, picks the related assets as nodes and lays them out, on a worker when
 * there are many. Counters for loads and layouts let late results be recognised and dropped. The
 * getters compute their lists afresh from the current library, positions and focus, so a change to
 * any of these must be followed by the changed signal.
 */
#include "AssetGraphModel.h"

#include "AppLanguage.h"
#include "AssetRepository.h"
#include "DataStore.h"

#include <QColor>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

double clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Spreads n points evenly on a circle of radius 0.35 around the centre; of 4 points, number 0 lies
// at (0.85, 0.5) and number 1 at (0.5, 0.85). n must not be zero.
QPointF circlePoint(int i, int n)
{
    return QPointF(0.5 + 0.35 * std::cos(2 * M_PI * i / n), 0.5 + 0.35 * std::sin(2 * M_PI * i / n));
}

} // namespace

AssetGraphModel::AssetGraphModel(VaultDeps services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    m_services.store->onSavesOf(AssetRepository::libraryModels(), this, [this] { reload(); });
    reload();
}

// Force-directed layout in fractions of the drawing area: all nodes push each other apart, related
// ones pull together, over 300 rounds. It starts from a circle and uses no randomness, so the same
// input in the same order gives the same picture. It touches no member, which lets it run on a
// worker. The cost grows with the square of the node count.
QHash<qint64, QPointF> AssetGraphModel::layout(const QList<qint64> &ids, const QList<std::pair<qint64, qint64>> &pairs)
{
    QHash<qint64, QPointF> result;
    const int n = int(ids.size());
    if (n == 0)
        return result;
    if (n == 1) {
        result.insert(ids.first(), QPointF(0.5, 0.45));
        return result;
    }
    QHash<qint64, int> index;
    for (int i = 0; i < n; ++i)
        index.insert(ids.at(i), i);
    std::vector<double> x(n), y(n), dx(n), dy(n);
    for (int i = 0; i < n; ++i) {
        const QPointF start = circlePoint(i, n);
        x[i] = start.x();
        y[i] = start.y();
    }
    // The distance at which push (k * k / d) and pull (d * d / k) cancel out for a related pair;
    // with 9 nodes it is 0.25.
    const double k = 0.75 * std::sqrt(1.0 / n);
    for (int r = 0; r < 300; ++r) {
        std::fill(dx.begin(), dx.end(), 0.0);
        std::fill(dy.begin(), dy.end(), 0.0);
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const double ddx = x[i] - x[j];
                const double ddy = y[i] - y[j];
                // The floor keeps the divisions below finite when two nodes coincide.
                const double d = std::max(0.01, std::sqrt(ddx * ddx + ddy * ddy));
                const double f = k * k / d;
                dx[i] += ddx / d * f;
                dy[i] += ddy / d * f;
                dx[j] -= ddx / d * f;
                dy[j] -= ddy / d * f;
            }
        }
        // A pair listed twice pulls twice as hard; a pair with an end outside the ids is ignored.
        for (const auto &[from, to] : pairs) {
            const auto a = index.constFind(from);
            const auto b = index.constFind(to);
            if (a == index.constEnd() || b == index.constEnd())
                continue;
            const double ddx = x[*a] - x[*b];
            const double ddy = y[*a] - y[*b];
            const double d = std::max(0.01, std::sqrt(ddx * ddx + ddy * ddy));
            const double f = d * d / k;
            dx[*a] -= ddx / d * f;
            dy[*a] -= ddy / d * f;
            dx[*b] += ddx / d * f;
            dy[*b] += ddy / d * f;
        }
        // The longest step a node may take this round. It shrinks from 0.082 to about 0.0023, so
        // early rounds rearrange the graph and late ones only settle it.
        const double t = 0.08 * (1 - r / 300.0) + 0.002;
        for (int i = 0; i < n; ++i) {
            // A mild pull to the centre keeps unconnected groups from drifting to the borders.
            dx[i] += (0.5 - x[i]) * 0.08;
            dy[i] += (0.5 - y[i]) * 0.08;
            const double length = std::max(1e-9, std::sqrt(dx[i] * dx[i] + dy[i] * dy[i]));
            // The summed force gives the direction, but the step is capped at t; the clamp then
            // keeps the node inside the margins.
            const double s = std::min(t, length);
            x[i] = clamp(x[i] + dx[i] / length * s, 0.12, 0.88);
            y[i] = clamp(y[i] + dy[i] / length * s, 0.08, 0.8);
        }
    }
    for (int i = 0; i < n; ++i)
        result.insert(ids.at(i), QPointF(x[i], y[i]));
    return result;
}

// Sorting makes the key independent of the assets' order: ids 9 and 10 with 3 relations give
// "10,9|3". The order is textual, which is enough because keys are only compared for equality.
QString AssetGraphModel::layoutKey(const QList<qint64> &ids, int relationCount)
{
    QStringList texts;
    for (const qint64 id : ids)
        texts << QString::number(id);
    std::sort(texts.begin(), texts.end());
    return texts.join(QLatin1Char(',')) + QLatin1Char('|') + QString::number(relationCount);
}

void AssetGraphModel::reload()
{
    // Thousands of assets take longer than a frame: read and indexed on a worker over a reader.
    const quint64 load = ++m_load;
    QFuture<AssetRepository::IndexedLibrary> reading =
        m_services.store->readOffThread([](DataStore &reader) { return AssetRepository::indexedLibrary(reader); });
    // A result that is already there is shown at once, without a turn of the event loop.
    if (reading.isFinished()) {
        show(reading.result());
        return;
    }
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // copies of its parameters but not of the closure. After the wait the model may be gone, or a
    // newer reload may have started; either way the result is dropped.
    [](QPointer<AssetGraphModel> self, QFuture<AssetRepository::IndexedLibrary> reading, quint64 load) -> QCoro::Task<void> {
        co_await reading;
        if (self && load == self->m_load)
            self->show(reading.result());
    }(this, reading, load);
}

// Library and graph are replaced together so that getters never mix two loads. Only assets with at
// least one relation become nodes, in library order.
void AssetGraphModel::show(AssetRepository::IndexedLibrary indexed)
{
    m_library = std::move(indexed.library);
    m_graph = std::move(indexed.graph);
    m_loaded = true;
    QSet<qint64> related;
    for (const AssetRelation &relation : m_library.relations) {
        related.insert(relation.fromId);
        related.insert(relation.toId);
    }
    m_nodes.clear();
    for (const Asset &asset : m_library.assets) {
        if (related.contains(asset.id))
            m_nodes << asset.id;
    }
    const QString key = layoutKey(m_nodes, int(m_library.relations.size()));
    // An unchanged key keeps the positions, including nodes moved by hand, so editing a title does
    // not reshuffle the graph.
    if (key != m_layoutKey || m_positions.isEmpty()) {
        m_layoutKey = key;
        QList<std::pair<qint64, qint64>> pairs;
        for (const AssetRelation &relation : m_library.relations)
            pairs.append({relation.fromId, relation.toId});
        // Raised for immediate layouts too, so that a worker still busy with an earlier graph
        // cannot overwrite this one.
        const quint64 run = ++m_layoutRun;
        if (m_nodes.size() <= syncLayoutNodes) {
            m_positions = layout(m_nodes, pairs);
        } else {
            // The circle is a placeholder that gives each node a position until the worker is
            // done.
            m_positions.clear();
            for (int i = 0; i < m_nodes.size(); ++i)
                m_positions.insert(m_nodes.at(i), circlePoint(i, int(m_nodes.size())));
            auto *watcher = new QFutureWatcher<QHash<qint64, QPointF>>(this);
            // Connected before setFuture, so that a quick finish is not missed. The watcher is a
            // child of the model, and the worker holds its own copies of ids and pairs, so it does
            // not depend on the model staying alive.
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
                watcher->deleteLater();
                if (run != m_layoutRun)
                    return;
                m_positions = watcher->result();
                emit changed();
            });
            watcher->setFuture(QtConcurrent::run([ids = m_nodes, pairs] { return layout(ids, pairs); }));
        }
    }
    // The focused asset may have been deleted since the last load.
    if (m_focus && !m_graph.byId.contains(*m_focus))
        m_focus.reset();
    emit changed();
}

// Unlike AssetGraph::impact, the set includes the focused asset itself; focusCard subtracts it
// again.
QSet<qint64> AssetGraphModel::impactSet() const
{
    if (!m_focus)
        return {};
    QSet<qint64> set{*m_focus};
    for (const Asset &asset : m_graph.impact(*m_focus))
        set.insert(asset.id);
    return set;
}

// Direct dependencies only, one step out, whereas impactSet follows the whole chain.
QSet<qint64> AssetGraphModel::dependencySet() const
{
    QSet<qint64> set;
    if (!m_focus)
        return set;
    for (const AssetRelation &relation : m_graph.outgoing.value(*m_focus)) {
        if (relation.type != AssetRelationType::alias)
            set.insert(relation.toId);
    }
    return set;
}

QVariantList AssetGraphModel::nodes() const
{
    const QSet<qint64> impact = impactSet();
    const QSet<qint64> depends = dependencySet();
    QVariantList list;
    for (const qint64 id : m_nodes) {
        const auto position = m_positions.constFind(id);
        if (position == m_positions.constEnd())
            continue;
        const Asset asset = m_graph.byId.value(id);
        list << QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("title"), asset.title},
                            {QStringLiteral("tileText"), asset.displayName()},
                            {QStringLiteral("serviceId"), asset.serviceId.value_or(QString())},
                            {QStringLiteral("tint"), asset.color()},
                            {QStringLiteral("x"), position->x()},
                            {QStringLiteral("y"), position->y()},
                            {QStringLiteral("bright"), !m_focus || impact.contains(id) || depends.contains(id)}};
    }
    return list;
}

QVariantList AssetGraphModel::edges() const
{
    const QSet<qint64> impact = impactSet();
    const QSet<qint64> depends = dependencySet();
    QVariantList list;
    for (const AssetRelation &relation : m_library.relations) {
        const auto from = m_positions.constFind(relation.fromId);
        const auto to = m_positions.constFind(relation.toId);
        if (from == m_positions.constEnd() || to == m_positions.constEnd())
            continue;
        // With focus on 1, where 2 depends on 1, 1 on 5 and 5 on 6, the edges 2-1 and 1-5 stand
        // out and 5-6 does not. Testing m_focus first keeps the later dereference valid.
        const bool emphasised = !m_focus || (impact.contains(relation.fromId) && impact.contains(relation.toId)) ||
                                (relation.fromId == *m_focus && depends.contains(relation.toId));
        list << QVariantMap{{QStringLiteral("fromX"), from->x()}, {QStringLiteral("fromY"), from->y()},
                            {QStringLiteral("toX"), to->x()},     {QStringLiteral("toY"), to->y()},
                            {QStringLiteral("alias"), relation.type == AssetRelationType::alias},
                            {QStringLiteral("color"), AssetRelationTypes::color(relation.type)},
                            {QStringLiteral("emphasised"), emphasised}};
    }
    return list;
}

QVariantList AssetGraphModel::legend()
{
    QVariantList list;
    for (const AssetRelationType type : AssetRelationTypes::all())
        list << QVariantMap{{QStringLiteral("label"), AssetRelationTypes::label(type)},
                            {QStringLiteral("color"), AssetRelationTypes::color(type)}};
    return list;
}

QVariantMap AssetGraphModel::focusCard() const
{
    if (!m_focus || !m_graph.byId.contains(*m_focus))
        return {};
    const Asset asset = m_graph.byId.value(*m_focus);
    // Aliases are kept apart from the dependencies.
    const int depends = int(m_graph.outgoing.value(*m_focus).size());
    // The focus is known to be set here, so the set holds at least that asset and the result
    // cannot be negative.
    const int falls = int(impactSet().size()) - 1;
    return {{QStringLiteral("id"), asset.id},
            {QStringLiteral("title"), asset.title},
            {QStringLiteral("tileText"), asset.displayName()},
            {QStringLiteral("serviceId"), asset.serviceId.value_or(QString())},
            {QStringLiteral("tint"), asset.color()},
            {QStringLiteral("counts"), localizedText(QStringLiteral("依赖 %1 个 · 失守影响 %2 个"), currentLanguage())
                                           .arg(QString::number(depends), QString::number(falls))},
            {QStringLiteral("alert"), falls >= 1}};
}

void AssetGraphModel::toggleFocus(qint64 id)
{
    // An empty focus equals no id, so the first call sets it and a second with the same id clears
    // it.
    if (m_focus == id)
        m_focus.reset();
    else
        m_focus = id;
    emit changed();
}

void AssetGraphModel::clearFocus()
{
    if (!m_focus)
        return;
    m_focus.reset();
    emit changed();
}

// Converts a point in the view's units to fractions: (200, 165) in a 400 by 310 view becomes (0.5,
// 0.5). The limits are wider than those of layout, so a node can be dragged nearer the edge than
// it would be placed. An empty view is refused because the sizes are divisors.
void AssetGraphModel::moveNode(qint64 id, double x, double y, double width, double height)
{
    if (width <= 0 || height <= 0 || !m_positions.contains(id))
        return;
    m_positions.insert(id, QPointF(clamp(x / width, 0.06, 0.94), clamp((y - 10) / height, 0.05, 0.9)));
    emit changed();
}
