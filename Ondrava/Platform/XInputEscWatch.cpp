#include "XInputEscWatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

void XInputEscWatch::OwnEscapes::posted()
{
    QMutexLocker lock(&m_mutex);
    m_pending << QDateTime::currentMSecsSinceEpoch();
}

bool XInputEscWatch::OwnEscapes::consume()
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    while (!m_pending.isEmpty() && now - m_pending.first() > 2000)
        m_pending.removeFirst();
    if (m_pending.isEmpty())
        return false;
    m_pending.removeFirst();
    return true;
}

bool XInputEscWatch::isAvailable(Display *display)
{
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return false;
    int major = 2, minor = 0;
    return XIQueryVersion(display, &major, &minor) == Success;
}

namespace {

class EscThread : public QThread
{
public:
    EscThread(std::shared_ptr<XInputEscWatch::OwnEscapes> own, std::function<void()> onEscape)
        : m_own(std::move(own)), m_onEscape(std::move(onEscape))
    {
    }

    std::atomic<bool> stopping{false};

protected:
    void run() override
    {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return;
        int opcode = 0, event = 0, error = 0;
        if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
            XCloseDisplay(display);
            return;
        }
        int xtestKeyboard = -1;
        int count = 0;
        if (XIDeviceInfo *devices = XIQueryDevice(display, XIAllDevices, &count)) {
            for (int i = 0; i < count; ++i)
                if (devices[i].use == XISlaveKeyboard && QByteArray(devices[i].name).contains("XTEST"))
                    xtestKeyboard = devices[i].deviceid;
            XIFreeDeviceInfo(devices);
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
        XFlush(display);
        const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        while (!stopping) {
            if (!XPending(display)) {
                poll(&descriptor, 1, 100);
                continue;
            }
            XEvent xevent;
            XNextEvent(display, &xevent);
            XGenericEventCookie *cookie = &xevent.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress) {
                const auto *raw = static_cast<XIRawEvent *>(cookie->data);
                if (raw->detail == escape) {
                    const bool own = raw->sourceid == xtestKeyboard && m_own->consume();
                    if (!own) {
                        auto callback = m_onEscape;
                        QMetaObject::invokeMethod(QCoreApplication::instance(), [callback] { callback(); }, Qt::QueuedConnection);
                    }
                }
            }
            XFreeEventData(display, cookie);
        }
        XCloseDisplay(display);
    }

private:
    std::shared_ptr<XInputEscWatch::OwnEscapes> m_own;
    std::function<void()> m_onEscape;
};

class EscWatch : public UIWatch
{
public:
    EscWatch(std::shared_ptr<XInputEscWatch::OwnEscapes> own, std::function<void()> onEscape)
        : m_alive(std::make_shared<bool>(true))
    {
        std::weak_ptr<bool> alive = m_alive;
        // Nothing runs once the watch is gone, even an Escape already on its way.
        m_thread = std::make_unique<EscThread>(std::move(own), [alive, onEscape] {
            if (alive.lock())
                onEscape();
        });
        m_thread->start();
    }
    ~EscWatch() override
    {
        m_alive.reset();
        m_thread->stopping = true;
        if (m_thread->wait(1000))
            return;
        // Opening the display can take longer on a busy X server, and destroying a running
        // QThread ends the program: a thread still on its way out deletes itself once it ends.
        EscThread *thread = m_thread.release();
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            thread->deleteLater();
    }

private:
    std::shared_ptr<bool> m_alive;
    std::unique_ptr<EscThread> m_thread;
};

} // namespace

std::unique_ptr<UIWatch> XInputEscWatch::start(std::shared_ptr<OwnEscapes> own, std::function<void()> onEscape)
{
    return std::make_unique<EscWatch>(std::move(own), std::move(onEscape));
}
