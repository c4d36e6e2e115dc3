// Global key grabs on the X11 root window. X11 headers stay in this file.
#include "HotkeyRegistrar.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Xlib defines these as macros; Qt's own headers above do not need them afterwards.
#undef None
#undef Bool
#undef KeyPress
#undef KeyRelease

namespace {

struct Grab
{
    KeyCombo combo;
    xcb_keycode_t keycode = 0;
    uint16_t mask = 0;
    std::function<void()> action;
};

// The lock keys must not change what a combination means.
constexpr uint16_t LockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

uint16_t modifierMask(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Qt's key codes of Latin-1 keys are their keysyms (letters in upper case).
KeySym keysymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return KeySym(key - Qt::Key_A + XK_a);
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return KeySym(key);
    return 0;
}

class X11HotkeyRegistrar : public HotkeyRegistrar, public QAbstractNativeEventFilter
{
public:
    X11HotkeyRegistrar(xcb_connection_t *connection, Display *display)
        : m_connection(connection), m_display(display)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        qApp->installNativeEventFilter(this);
    }

    ~X11HotkeyRegistrar() override
    {
        const auto ids = m_grabs.keys();
        for (const QString &id : ids)
            unregisterHotkey(id);
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool registerHotkey(const QString &id, const KeyCombo &combo, std::function<void()> action) override
    {
        unregisterHotkey(id);
        const KeySym sym = keysymOf(combo.key);
        const xcb_keycode_t keycode = sym ? xcb_keycode_t(XKeysymToKeycode(m_display, sym)) : 0;
        if (!keycode)
            return false;
        const uint16_t mask = modifierMask(combo.modifiers);
        bool refused = false;
        for (uint16_t lock : LockMasks) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, mask | lock, keycode,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                free(error);
                refused = true;
            }
        }
        if (refused) {
            ungrab(keycode, mask);
            return false;
        }
        m_grabs.insert(id, {combo, keycode, mask, std::move(action)});
        return true;
    }

    void unregisterHotkey(const QString &id) override
    {
        const auto found = m_grabs.find(id);
        if (found == m_grabs.end())
            return;
        ungrab(found->keycode, found->mask);
        m_grabs.erase(found);
    }

    std::optional<KeyCombo> registration(const QString &id) const override
    {
        const auto found = m_grabs.find(id);
        if (found == m_grabs.end())
            return std::nullopt;
        return found->combo;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
        const uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
        for (const Grab &grab : std::as_const(m_grabs)) {
            if (grab.keycode == press->detail && grab.mask == state) {
                // Run outside the event filter: the action may open windows.
                auto action = grab.action;
                QTimer::singleShot(0, qApp, [action] {
                    if (action)
                        action();
                });
                return true;
            }
        }
        return false;
    }

private:
    void ungrab(xcb_keycode_t keycode, uint16_t mask)
    {
        for (uint16_t lock : LockMasks)
            xcb_ungrab_key(m_connection, keycode, m_root, mask | lock);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    Display *m_display;
    xcb_window_t m_root = 0;
    QHash<QString, Grab> m_grabs;
};

} // namespace

std::unique_ptr<HotkeyRegistrar> createX11HotkeyRegistrar()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display())
        return nullptr;
    return std::make_unique<X11HotkeyRegistrar>(x11->connection(), x11->display());
}
