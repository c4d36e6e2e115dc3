// Global key grabs on the X11 root window. X11 headers stay in this file.
#include "HotkeyRegistrar.h"

#include "DesktopSession.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Grab
{
    KeyCombo combo;
    std::vector<xcb_keycode_t> keycodes;
    uint16_t mask = 0;
    std::function<void()> action;
};

// The lock keys must not change what a combination means.
constexpr uint16_t LockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

uint16_t modifierMask(quint32 modifiers)
{
    uint16_t mask = 0;
    if (modifiers & KeyCombo::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & KeyCombo::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & KeyCombo::alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & KeyCombo::super)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

class X11HotkeyRegistrar : public HotkeyRegistrar, public QAbstractNativeEventFilter
{
public:
    explicit X11HotkeyRegistrar(xcb_connection_t *connection) : m_connection(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // XKB-aware clients hear of a new layout through XKB's own events rather than MappingNotify.
        const char name[] = "XKEYBOARD";
        const auto cookie = xcb_query_extension(connection, strlen(name), name);
        if (xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr)) {
            if (reply->present)
                m_xkbEvent = reply->first_event;
            free(reply);
        }
        m_regrab.setSingleShot(true);
        m_regrab.setInterval(50);
        QObject::connect(&m_regrab, &QTimer::timeout, [this] { regrabAll(); });
        qApp->installNativeEventFilter(this);
    }

    ~X11HotkeyRegistrar() override
    {
        for (const Grab &grab : std::as_const(m_grabs))
            ungrab(grab);
        xcb_flush(m_connection);
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool registerHotkey(const QString &id, const KeyCombo &combo, std::function<void()> action) override
    {
        unregisterHotkey(id);
        Grab grab{combo, keycodesOf(combo.keyCode), modifierMask(combo.modifiers), std::move(action)};
        if (grab.keycodes.empty())
            return false;
        if (!m_suspended && !grabKeys(grab))
            return false;
        m_grabs.insert(id, std::move(grab));
        return true;
    }

    void unregisterHotkey(const QString &id) override
    {
        const auto found = m_grabs.find(id);
        if (found == m_grabs.end())
            return;
        if (!m_suspended)
            ungrab(*found);
        xcb_flush(m_connection);
        m_grabs.erase(found);
    }

    std::optional<KeyCombo> registration(const QString &id) const override
    {
        const auto found = m_grabs.find(id);
        if (found == m_grabs.end())
            return std::nullopt;
        return found->combo;
    }

    void suspend() override
    {
        if (m_suspended)
            return;
        for (const Grab &grab : std::as_const(m_grabs))
            ungrab(grab);
        xcb_flush(m_connection);
        m_suspended = true;
    }

    void resume() override
    {
        if (!m_suspended)
            return;
        m_suspended = false;
        regrabAll();
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind == XCB_MAPPING_NOTIFY || (m_xkbEvent && kind == m_xkbEvent)) {
            // A new keyboard layout moves keysyms to other keycodes: grab them anew.
            if (!m_grabs.isEmpty())
                m_regrab.start();
            return false;
        }
        if (kind != XCB_KEY_PRESS)
            return false;
        auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
        const uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
        for (const Grab &grab : std::as_const(m_grabs)) {
            if (grab.mask != state)
                continue;
            if (std::find(grab.keycodes.begin(), grab.keycodes.end(), press->detail) == grab.keycodes.end())
                continue;
            // Run outside the event filter: the action may open windows.
            auto action = grab.action;
            QTimer::singleShot(0, qApp, [action] {
                if (action)
                    action();
            });
            return true;
        }
        return false;
    }

private:
    // Every keycode whose keysyms include this one, read from the server's current mapping.
    std::vector<xcb_keycode_t> keycodesOf(quint32 keysym) const
    {
        std::vector<xcb_keycode_t> codes;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto cookie = xcb_get_keyboard_mapping(m_connection, first, uint8_t(count));
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(m_connection, cookie, nullptr);
        if (!reply)
            return codes;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        for (int code = 0; code < count; ++code) {
            // The first two levels: the key as typed and with Shift.
            for (int level = 0; level < std::min(perCode, 2); ++level) {
                if (syms[code * perCode + level] == keysym) {
                    codes.push_back(xcb_keycode_t(first + code));
                    break;
                }
            }
        }
        free(reply);
        return codes;
    }

    bool grabKeys(const Grab &grab)
    {
        bool refused = false;
        for (xcb_keycode_t keycode : grab.keycodes) {
            for (uint16_t lock : LockMasks) {
                const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, grab.mask | lock,
                                                                      keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                    free(error);
                    refused = true;
                }
            }
        }
        if (refused)
            ungrab(grab);
        xcb_flush(m_connection);
        return !refused;
    }

    void ungrab(const Grab &grab)
    {
        for (xcb_keycode_t keycode : grab.keycodes) {
            for (uint16_t lock : LockMasks)
                xcb_ungrab_key(m_connection, keycode, m_root, grab.mask | lock);
        }
    }

    void regrabAll()
    {
        if (m_suspended)
            return;
        for (Grab &grab : m_grabs) {
            ungrab(grab);
            grab.keycodes = keycodesOf(grab.combo.keyCode);
            // A key the new layout lacks, or one another program took meanwhile, stays silent
            // until the next layout change or apply.
            grabKeys(grab);
        }
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    uint8_t m_xkbEvent = 0;
    bool m_suspended = false;
    QTimer m_regrab;
    QHash<QString, Grab> m_grabs;
};

} // namespace

std::unique_ptr<HotkeyRegistrar> createX11HotkeyRegistrar()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Under Wayland a grab through XWayland never sees the keys pressed in Wayland windows.
    if (!x11 || !x11->connection() || isWaylandSession())
        return nullptr;
    return std::make_unique<X11HotkeyRegistrar>(x11->connection());
}
