#include <QDBusMessage>

// X11 (in the shared header) defines names that clash with Qt's: it comes after every Qt header.
#include "AXDriverPrivate.h"

// Reading the windows of other applications through the accessibility bus.

namespace AXDriverDetail {

std::optional<QString> cleanText(std::optional<QString> value)
{
    if (!value)
        return std::nullopt;
    if (value->size() > 2000)
        value->truncate(2000);
    for (QChar &c : *value)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t')
            c = u' ';
    return value;
}

namespace {

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> stringOf(const QDBusMessage &reply)
{
    const auto value = AtspiBusClient::value(reply);
    if (!value)
        return std::nullopt;
    return cleanText(value->toString());
}


// The calls that read one element, all sent at once.
struct NodeCalls
{
    AtspiRef ref;
    QDBusPendingCall role, name, description, state, attributes, identifier, extents, interfaces;
    std::optional<QDBusPendingCall> children;
};

NodeCalls askNode(const AtspiBusClient &bus, const AtspiRef &ref, bool withChildren)
{
    NodeCalls calls{ref,
                    bus.call(ref, kAccessible, QStringLiteral("GetRole")),
                    bus.property(ref, kAccessible, QStringLiteral("Name")),
                    bus.property(ref, kAccessible, QStringLiteral("Description")),
                    bus.call(ref, kAccessible, QStringLiteral("GetState")),
                    bus.call(ref, kAccessible, QStringLiteral("GetAttributes")),
                    bus.property(ref, kAccessible, QStringLiteral("AccessibleId")),
                    bus.call(ref, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)}),
                    bus.call(ref, kAccessible, QStringLiteral("GetInterfaces")),
                    std::nullopt};
    if (withChildren)
        calls.children = bus.call(ref, kAccessible, QStringLiteral("GetChildren"));
    return calls;
}

// One element as read, before its text, which needs its role first.
struct NodeRead
{
    UINode node;
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::optional<quint64> states;
    QStringList interfaces;
    QList<AtspiRef> children;

    // What the user can see: an element the toolkit says is showing, on the screen. The items
    // of closed menus and hidden toolbars stay on the bus, off screen, and would fill a listing.
    bool shownOn(const QRect &screen) const
    {
        if (states && !(AtspiBusClient::hasState(*states, ATSPI_STATE_SHOWING)
                         && AtspiBusClient::hasState(*states, ATSPI_STATE_VISIBLE)))
            return false;
        if (!node.frame || screen.isEmpty())
            return true;
        const QRectF frame = *node.frame;
        return frame.isEmpty() ? QRectF(screen).contains(frame.topLeft()) : frame.intersects(QRectF(screen));
    }
};

QCoro::Task<NodeRead> finishNode(NodeCalls calls)
{
    NodeRead read;
    const auto role = AtspiBusClient::value(co_await calls.role);
    read.role = role ? AtspiRole(role->toUInt()) : ATSPI_ROLE_INVALID;
    read.node.title = nonEmpty(stringOf(co_await calls.name));
    read.node.label = nonEmpty(stringOf(co_await calls.description));
    const auto states = AtspiBusClient::states(co_await calls.state);
    const QMap<QString, QString> attributes = AtspiBusClient::attributes(co_await calls.attributes);
    if (const auto placeholder = attributes.constFind(QStringLiteral("placeholder-text")); placeholder != attributes.constEnd())
        read.node.placeholder = *placeholder;
    read.node.identifier = nonEmpty(stringOf(co_await calls.identifier));
    // Extents of -1 by -1 say the toolkit does not know them (a notebook's page tab).
    if (const auto frame = AtspiBusClient::rect(co_await calls.extents); frame && frame->width() >= 0 && frame->height() >= 0)
        read.node.frame = QRectF(*frame);
    const auto interfaces = AtspiBusClient::value(co_await calls.interfaces);
    if (interfaces)
        read.interfaces = interfaces->toStringList();
    if (calls.children)
        read.children = AtspiBusClient::refs(co_await *calls.children);
    read.states = states;
    if (states) {
        read.node.enabled = AtspiBusClient::hasState(*states, ATSPI_STATE_ENABLED)
            || AtspiBusClient::hasState(*states, ATSPI_STATE_SENSITIVE);
        read.node.focused = AtspiBusClient::hasState(*states, ATSPI_STATE_FOCUSED);
    }
    const auto [ax, subrole] = axRole(read.role, states && AtspiBusClient::hasState(*states, ATSPI_STATE_MULTI_LINE));
    read.node.role = ax;
    read.node.subrole = subrole;
    co_return read;
}

// The value of a read element: a check state, else its text, else its number. The text of a
// password field is never asked for.
struct ValueCall
{
    std::optional<QString> known;
    std::optional<QDBusPendingCall> text, number;
};

ValueCall askValue(const AtspiBusClient &bus, const AtspiRef &ref, const NodeRead &read)
{
    if (read.role == ATSPI_ROLE_PASSWORD_TEXT)
        return {};
    if (read.role == ATSPI_ROLE_CHECK_BOX || read.role == ATSPI_ROLE_RADIO_BUTTON || read.role == ATSPI_ROLE_TOGGLE_BUTTON)
        return {read.states && AtspiBusClient::hasState(*read.states, ATSPI_STATE_CHECKED) ? QStringLiteral("1") : QStringLiteral("0"),
                std::nullopt, std::nullopt};
    if (read.interfaces.contains(kText))
        return {std::nullopt, bus.call(ref, kText, QStringLiteral("GetText"), {0, kMaxTextRead}), std::nullopt};
    if (read.interfaces.contains(kValue))
        return {std::nullopt, std::nullopt, bus.property(ref, kValue, QStringLiteral("CurrentValue"))};
    return {};
}

QCoro::Task<std::optional<QString>> finishValue(ValueCall call)
{
    if (call.known)
        co_return call.known;
    if (call.text)
        co_return stringOf(co_await *call.text);
    if (call.number) {
        const auto number = AtspiBusClient::value(co_await *call.number);
        if (number)
            co_return QString::number(number->toDouble());
    }
    co_return std::nullopt;
}

struct Slot
{
    QList<int> path;
    UINode node;
    AtspiRef ref;
    QList<int> children;
    bool dropped = false;
    std::optional<ValueCall> value;
};

struct Queued
{
    int slot;
    int depth;
    std::optional<NodeCalls> calls;
};

UINode assemble(QList<Slot> &cells, int index)
{
    Slot &slot = cells[index];
    UINode node = std::move(slot.node);
    for (int child : std::as_const(slot.children))
        if (!cells.at(child).dropped)
            node.children << assemble(cells, child);
    return node;
}

// The tree breadth first: the calls of every element already found are in flight while the
// answers of earlier ones are read. Only what shows on `screen` is kept, with what it holds.
QCoro::Task<std::pair<UINode, QMap<QList<int>, AtspiRef>>> walk(const AtspiBusClient &bus, AtspiRef window, QRect screen)
{
    QList<Slot> cells;
    QList<Queued> queue;
    cells.append(Slot{{}, UINode{}, window, {}, false, std::nullopt});
    queue.append(Queued{0, 0, std::nullopt});
    qsizetype sent = 0;
    for (qsizetype next = 0; next < queue.size(); ++next) {
        // A bounded number of elements in flight: the application answers in order, and
        // calls queued behind thousands of others would run out their timeout.
        for (; sent < queue.size() && sent < next + kInFlight; ++sent)
            queue[sent].calls = askNode(bus, cells.at(queue.at(sent).slot).ref, true);
        const Queued item = queue.at(next);
        auto reading = finishNode(*item.calls);
        NodeRead read = co_await std::move(reading);
        Slot &slot = cells[item.slot];
        slot.node = std::move(read.node);
        slot.node.path = slot.path;
        if (item.depth > 0 && (read.role == ATSPI_ROLE_APPLICATION || !read.shownOn(screen))) {
            slot.dropped = true;
            continue;
        }
        slot.value = askValue(bus, slot.ref, read);
        if (item.depth >= kMaxDepth)
            continue;
        const QList<int> path = slot.node.path;
        const qsizetype count = std::min<qsizetype>(read.children.size(), kMaxChildren);
        for (qsizetype i = 0; i < count && cells.size() < kMaxNodes; ++i) {
            const AtspiRef child = read.children.at(i);
            if (child.isNull())
                continue;
            cells[item.slot].children << int(cells.size());
            cells.append(Slot{path + QList<int>{int(i)}, UINode{}, child, {}, false, std::nullopt});
            queue.append(Queued{int(cells.size() - 1), item.depth + 1, std::nullopt});
        }
    }
    QMap<QList<int>, AtspiRef> handles;
    for (Slot &slot : cells) {
        if (slot.dropped)
            continue;
        if (slot.value) {
            auto valuing = finishValue(*slot.value);
            slot.node.value = co_await std::move(valuing);
        }
        handles.insert(slot.node.path, slot.ref);
    }
    co_return std::pair{assemble(cells, 0), std::move(handles)};
}

} // namespace

QCoro::Task<UINode> readElement(const AtspiBusClient &bus, AtspiRef ref)
{
    auto reading = finishNode(askNode(bus, ref, false));
    NodeRead read = co_await std::move(reading);
    auto valuing = finishValue(askValue(bus, ref, read));
    read.node.value = co_await std::move(valuing);
    co_return read.node;
}

QCoro::Task<WindowRead> readTargetWindow(AtspiBusClient &bus, qint64 pid, QRect screen)
{
    auto finding = bus.application(pid);
    const auto app = co_await std::move(finding);
    if (!app)
        co_return WindowRead{};
    auto windowing = bus.targetWindow(*app);
    const auto window = co_await std::move(windowing);
    if (!window)
        co_return WindowRead{};
    // An application that stopped answering would make every further call wait out its
    // timeout: one unanswered call and the window is unreadable.
    QDBusPendingCall asking = bus.call(*window, kAccessible, QString::fromLatin1("GetRole"));
    const QDBusMessage first = co_await asking;
    if (AtspiBusClient::failed(first))
        co_return WindowRead{};
    auto walking = walk(bus, *window, screen);
    auto [tree, handles] = co_await std::move(walking);
    // A top-level child of the application is its window, whatever role the toolkit gives it
    // (a plain Qt widget window says "filler").
    if (tree.role != QLatin1String("AXDialog"))
        tree.role = QStringLiteral("AXWindow");
    co_return WindowRead{std::move(tree), std::move(handles)};
}


QFuture<WindowRead> WindowReader::read(qint64 pid, QRect screen)
{
    return m_thread.run([this, pid, screen]() -> QCoro::Task<WindowRead> {
        try {
            auto reading = readTargetWindow(m_bus, pid, screen);
            co_return co_await std::move(reading);
        } catch (...) {
            co_return WindowRead{};
        }
    });
}

} // namespace AXDriverDetail

using namespace AXDriverDetail;

QCoro::Task<std::optional<UINode>> AXDriver::readWindow(qint64 pid)
{
    d->ready();
    if (d->wayland || !d->display || !d->reader)
        co_return std::nullopt;
    QFuture<WindowRead> reading = d->reader->read(pid, d->screenArea());
    WindowRead read = co_await reading;
    if (!read.tree)
        co_return std::nullopt;
    // Elements of the earlier read stay valid until this one is complete.
    d->handles = std::move(read.handles);
    d->lastTree = read.tree;
    co_return std::move(read.tree);
}

QCoro::Task<std::optional<UIElementHit>> AXDriver::element(QPointF point)
{
    d->ready();
    if (d->wayland || !d->display || !d->bus)
        co_return std::nullopt;
    auto locating = d->accessibleAt(point.toPoint());
    const auto accessible = co_await std::move(locating);
    if (!accessible)
        co_return std::nullopt;
    UIElementHit hit;
    auto reading = d->readOne(*accessible);
    hit.node = co_await std::move(reading);
    QDBusPendingCall asking = d->bus->property(*accessible, kAccessible, QString::fromLatin1("Parent"));
    auto parent = AtspiBusClient::refProperty(co_await asking);
    while (parent && hit.ancestors.size() < 4) {
        QDBusPendingCall roleCall = d->bus->call(*parent, kAccessible, QString::fromLatin1("GetRole"));
        const auto role = AtspiBusClient::value(co_await roleCall);
        if (!role || role->toUInt() == ATSPI_ROLE_APPLICATION)
            break;
        auto ancestor = d->readOne(*parent);
        hit.ancestors.prepend(co_await std::move(ancestor));
        QDBusPendingCall parentCall = d->bus->property(*parent, kAccessible, QString::fromLatin1("Parent"));
        parent = AtspiBusClient::refProperty(co_await parentCall);
    }
    co_return hit;
}
