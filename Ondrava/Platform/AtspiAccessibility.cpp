#include "AtspiAccessibility.h"
#include "AtspiRoles.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

// AT-SPI's headers pull in GLib, whose "signals" member names clash with Qt's keywords.
#undef signals
#include <atspi/atspi.h>
#define signals Q_SIGNALS

namespace {

// Replies that take longer than this are treated as no answer.
const int RequestTimeoutMs = 300;
// Bounds of the search for the focused element in one application's tree.
const int MaxVisited = 4000;
const int MaxDepth = 40;

struct GObjectRef
{
    explicit GObjectRef(gpointer object = nullptr) : object(object) {}
    ~GObjectRef() { if (object) g_object_unref(object); }
    GObjectRef(const GObjectRef &) = delete;
    GObjectRef &operator=(const GObjectRef &) = delete;
    gpointer object;
};

std::optional<QString> takeText(gchar *text, GError *error)
{
    if (error) {
        g_error_free(error);
        g_free(text);
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

class AtspiElement : public AccessibleElement
{
public:
    explicit AtspiElement(AtspiAccessible *accessible) : m_accessible(accessible) {}
    ~AtspiElement() override { g_object_unref(m_accessible); }

    std::optional<QString> stringAttribute(const QString &name) const override
    {
        GError *error = nullptr;
        if (name == QLatin1String("AXSelectedText"))
            return selectedText();
        if (name == QLatin1String("AXValue"))
            return value();
        if (name == QLatin1String("AXTitle"))
            return takeText(atspi_accessible_get_name(m_accessible, &error), error);
        if (name == QLatin1String("AXDescription"))
            return takeText(atspi_accessible_get_description(m_accessible, &error), error);
        if (name == QLatin1String("AXIdentifier"))
            return takeText(atspi_accessible_get_accessible_id(m_accessible, &error), error);
        if (name == QLatin1String("AXRole") || name == QLatin1String("AXSubrole")) {
            const AtspiRole role = atspiRoleOf(m_accessible);
            if (role == ATSPI_ROLE_INVALID)
                return std::nullopt;
            auto [axName, subrole] = axRole(m_accessible, role);
            if (name == QLatin1String("AXSubrole"))
                return subrole;
            return axName;
        }
        if (name == QLatin1String("AXPlaceholderValue"))
            return objectAttribute("placeholder-text");
        if (name == QLatin1String("AXLabel")) {
            auto label = titleElement();
            return label ? label->stringAttribute(QStringLiteral("AXTitle")) : std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<QRect> frame() const override
    {
        AtspiComponent *component = atspi_accessible_get_component_iface(m_accessible);
        if (!component)
            return std::nullopt;
        GError *error = nullptr;
        AtspiRect *rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        g_object_unref(component);
        if (error || !rect) {
            if (error)
                g_error_free(error);
            g_free(rect);
            return std::nullopt;
        }
        QRect result(rect->x, rect->y, rect->width, rect->height);
        g_free(rect);
        return result;
    }

    std::shared_ptr<AccessibleElement> titleElement() const override
    {
        GError *error = nullptr;
        GArray *relations = atspi_accessible_get_relation_set(m_accessible, &error);
        if (error) {
            g_error_free(error);
            return {};
        }
        std::shared_ptr<AccessibleElement> result;
        for (guint i = 0; relations && i < relations->len && !result; ++i) {
            AtspiRelation *relation = g_array_index(relations, AtspiRelation *, i);
            if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY
                && atspi_relation_get_n_targets(relation) > 0)
                result = std::make_shared<AtspiElement>(atspi_relation_get_target(relation, 0));
        }
        if (relations) {
            for (guint i = 0; i < relations->len; ++i)
                g_object_unref(g_array_index(relations, AtspiRelation *, i));
            g_array_free(relations, TRUE);
        }
        return result;
    }

    std::optional<qint64> processId() const override
    {
        GError *error = nullptr;
        const guint pid = atspi_accessible_get_process_id(m_accessible, &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        return pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
    }

    bool isTextWritable() const override
    {
        AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(m_accessible);
        if (!editable)
            return false;
        g_object_unref(editable);
        return hasState(m_accessible, ATSPI_STATE_EDITABLE);
    }

    bool replaceSelection(const QString &text) override
    {
        AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(m_accessible);
        AtspiText *plain = atspi_accessible_get_text_iface(m_accessible);
        GObjectRef holdEditable(editable);
        GObjectRef holdPlain(plain);
        if (!editable || !plain)
            return false;
        GError *error = nullptr;
        gint caret = atspi_text_get_caret_offset(plain, &error);
        if (error) {
            g_error_free(error);
            return false;
        }
        if (AtspiRange *range = atspi_text_get_selection(plain, 0, nullptr)) {
            const gint start = range->start_offset;
            const gint end = range->end_offset;
            g_free(range);
            if (end > start) {
                if (!atspi_editable_text_delete_text(editable, start, end, &error) || error) {
                    if (error)
                        g_error_free(error);
                    return false;
                }
                caret = start;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        const gboolean done = atspi_editable_text_insert_text(editable, std::max(caret, 0), utf8.constData(),
                                                              gint(utf8.size()), &error);
        if (error) {
            g_error_free(error);
            return false;
        }
        return done;
    }

    bool setContents(const QString &text) override
    {
        AtspiEditableText *editable = atspi_accessible_get_editable_text_iface(m_accessible);
        if (!editable)
            return false;
        GObjectRef hold(editable);
        GError *error = nullptr;
        const gboolean done = atspi_editable_text_set_text_contents(editable, text.toUtf8().constData(), &error);
        if (error) {
            g_error_free(error);
            return false;
        }
        return done;
    }

private:
    std::optional<QString> selectedText() const
    {
        AtspiText *text = atspi_accessible_get_text_iface(m_accessible);
        if (!text)
            return std::nullopt;
        GObjectRef hold(text);
        GError *error = nullptr;
        const gint count = atspi_text_get_n_selections(text, &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        QStringList parts;
        for (gint i = 0; i < count; ++i) {
            AtspiRange *range = atspi_text_get_selection(text, i, nullptr);
            if (!range)
                continue;
            if (range->end_offset > range->start_offset) {
                if (auto part = takeText(atspi_text_get_text(text, range->start_offset, range->end_offset, nullptr),
                                         nullptr))
                    parts << *part;
            }
            g_free(range);
        }
        if (parts.isEmpty())
            return std::nullopt;
        return parts.join(u'\n');
    }

    std::optional<QString> value() const
    {
        if (AtspiText *text = atspi_accessible_get_text_iface(m_accessible)) {
            GObjectRef hold(text);
            GError *error = nullptr;
            return takeText(atspi_text_get_text(text, 0, -1, &error), error);
        }
        if (AtspiValue *value = atspi_accessible_get_value_iface(m_accessible)) {
            GObjectRef hold(value);
            GError *error = nullptr;
            const double current = atspi_value_get_current_value(value, &error);
            if (error) {
                g_error_free(error);
                return std::nullopt;
            }
            return QString::number(current);
        }
        return std::nullopt;
    }

    std::optional<QString> objectAttribute(const char *key) const
    {
        GError *error = nullptr;
        GHashTable *attributes = atspi_accessible_get_attributes(m_accessible, &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        if (!attributes)
            return std::nullopt;
        std::optional<QString> result;
        if (auto *found = static_cast<const char *>(g_hash_table_lookup(attributes, key)))
            result = QString::fromUtf8(found);
        g_hash_table_unref(attributes);
        return result;
    }

    AtspiAccessible *m_accessible;
};

// Depth-first search for the focused element; returns a new reference or null.
AtspiAccessible *findFocused(AtspiAccessible *node, int depth, int &visited)
{
    if (++visited > MaxVisited || depth > MaxDepth)
        return nullptr;
    if (depth > 0 && hasState(node, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible *>(g_object_ref(node));
    // A window that is not active holds no focus worth reading.
    if (hasState(node, ATSPI_STATE_DEFUNCT))
        return nullptr;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        AtspiAccessible *found = findFocused(child, depth + 1, visited);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// One registration for focus events; the GLib main context (Qt's event loop here) delivers them.
struct FocusWatch
{
    AccessibilityInterface::FocusHandler handler;
    AtspiEventListener *listener = nullptr;

    ~FocusWatch()
    {
        if (!listener)
            return;
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
        g_object_unref(listener);
    }

    static void received(AtspiEvent *event, void *data)
    {
        auto *watch = static_cast<FocusWatch *>(data);
        if (!event)
            return;
        if (!event->source || event->detail1 != 1) {
            g_boxed_free(atspi_event_get_type(), event);
            return;
        }
        GError *error = nullptr;
        const qint64 pid = qint64(atspi_accessible_get_process_id(event->source, &error));
        if (error)
            g_error_free(error);
        auto element = std::make_shared<AtspiElement>(static_cast<AtspiAccessible *>(g_object_ref(event->source)));
        g_boxed_free(atspi_event_get_type(), event);
        if (!error && pid > 0 && pid != qint64(QCoreApplication::applicationPid()))
            watch->handler(element, pid);
    }
};

bool accessibilityBusEnabled()
{
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        return true;
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"));
    call.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

} // namespace

AtspiAccessibility::AtspiAccessibility()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        m_error = QCoreApplication::translate("DesktopAccess", "没有会话总线，无法读取其他应用的界面。");
        return;
    }
    if (!accessibilityBusEnabled()) {
        m_error = QCoreApplication::translate(
            "DesktopAccess", "辅助功能未开启：请在系统设置的辅助功能中开启辅助技术支持，然后重新启动岚朵。");
        return;
    }
    const int status = atspi_init();
    if (status != 0 && status != 1) {
        m_error = QCoreApplication::translate("DesktopAccess", "无法连接辅助功能总线。");
        return;
    }
    atspi_set_timeout(RequestTimeoutMs, RequestTimeoutMs * 10);
    m_available = true;
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isAvailable() const
{
    return m_available;
}

QString AtspiAccessibility::errorString() const
{
    return m_error;
}

DesktopSubscription AtspiAccessibility::watchFocus(FocusHandler handler)
{
    if (!m_available || !handler)
        return {};
    auto watch = std::make_shared<FocusWatch>();
    watch->handler = std::move(handler);
    watch->listener = atspi_event_listener_new(&FocusWatch::received, watch.get(), nullptr);
    GError *error = nullptr;
    if (!watch->listener || !atspi_event_listener_register(watch->listener, "object:state-changed:focused", &error)) {
        if (error)
            g_error_free(error);
        if (watch->listener)
            g_object_unref(watch->listener);
        watch->listener = nullptr;
        return {};
    }
    return watch;
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::focusedElement(qint64 pid)
{
    if (!m_available || pid <= 0)
        return {};
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return {};
    GObjectRef holdDesktop(desktop);
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        GObjectRef holdApp(app);
        if (qint64(atspi_accessible_get_process_id(app, nullptr)) != pid)
            continue;
        int visited = 0;
        if (AtspiAccessible *focused = findFocused(app, 0, visited))
            return std::make_shared<AtspiElement>(focused);
    }
    return {};
}
