#include "WindowActivation.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

class X11WindowActivation : public WindowActivation
{
public:
    explicit X11WindowActivation(xcb_connection_t *connection) : m_connection(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        m_active = atom("_NET_ACTIVE_WINDOW");
        m_pid = atom("_NET_WM_PID");
        m_desktop = atom("_NET_CURRENT_DESKTOP");
    }

    bool isAvailable() const override { return m_active != XCB_ATOM_NONE; }

    std::optional<ActiveWindow> activeWindow() override
    {
        const auto window = cardinal(m_root, m_active, XCB_ATOM_WINDOW);
        if (!window || *window == XCB_WINDOW_NONE)
            return std::nullopt;
        return ActiveWindow{*window, qint64(cardinal(xcb_window_t(*window), m_pid, XCB_ATOM_CARDINAL).value_or(0))};
    }

    std::optional<quint32> currentDesktop() override
    {
        return cardinal(m_root, m_desktop, XCB_ATOM_CARDINAL);
    }

    bool windowExists(quint64 window) override
    {
        const auto cookie = xcb_get_window_attributes(m_connection, xcb_window_t(window));
        xcb_generic_error_t *error = nullptr;
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(m_connection, cookie, &error);
        const bool exists = reply && !error;
        free(reply);
        free(error);
        return exists;
    }

    bool activate(quint64 window) override
    {
        if (m_active == XCB_ATOM_NONE || window == 0)
            return false;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = m_active;
        // Source 2 (a pager): window managers honour it without a user timestamp.
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
        return true;
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        const auto cookie = xcb_intern_atom(m_connection, 1, uint16_t(strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }

    std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        if (property == XCB_ATOM_NONE)
            return std::nullopt;
        const auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, 1);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::optional<quint32> value;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_active = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_desktop = XCB_ATOM_NONE;
};

} // namespace

std::unique_ptr<WindowActivation> createWindowActivation()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::make_unique<NullWindowActivation>();
    return std::make_unique<X11WindowActivation>(x11->connection());
}
