#include "MainWindowShell.h"

#include "AppDelegate.h"
#include "AppLanguage.h"
#include "AppScreens.h"
#include "KitLanguage.h"
#include "MemoryTrim.h"
#include "Navigator.h"
#include "SidebarNavigation.h"
#include "SlicedIncubationController.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>

MainWindowShell::MainWindowShell(AppScreens &screens, QQmlApplicationEngine &engine, AppDelegate &delegate,
                                 QObject *parent)
    : QObject(parent), m_engine(engine)
{
    // Memory follows what is on screen: the view models of pages left behind are the script
    // engine's to collect, and the heap keeps their rows' pages until asked for them.
    m_leftScreen = new QTimer(this);
    m_leftScreen->setSingleShot(true);
    m_leftScreen->setInterval(TrimAfterLeavingMs);
    connect(m_leftScreen, &QTimer::timeout, this, [this] {
        m_engine.collectGarbage();
        // The collected view models go by deleteLater: gone now, so that their rows' pages go too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MemoryTrim::releaseFreeMemory();
    });
    // A collection made while the user looks at a screen is one the next tap does not wait for.
    m_changed = new QTimer(this);
    m_changed->setSingleShot(true);
    m_changed->setInterval(CollectAfterChangeMs);
    connect(m_changed, &QTimer::timeout, this, [this] { m_engine.collectGarbage(); });
    for (QTimer *timer : {m_leftScreen, m_changed}) {
        for (auto changed : {&SidebarNavigation::selectionChanged, &SidebarNavigation::pathsChanged})
            connect(screens.sidebarNavigation(), changed, timer, qOverload<>(&QTimer::start));
        // The chat column and its history are let go of when it closes.
        connect(screens.navigator(), &Navigator::chatPresentedChanged, timer, qOverload<>(&QTimer::start));
    }

    setKitLanguage(currentLanguage());
    // Before the main window, which would install its own.
    SlicedIncubationController::install(engine);
    engine.setInitialProperties({{QStringLiteral("screens"), QVariant::fromValue<QObject *>(&screens)}});
    engine.load(QUrl(QString::fromLatin1(MainWindowUrl)));
    // The early load's component has done its part.
    delete engine.findChild<QQmlComponent *>(QString::fromLatin1(EarlyLoadName), Qt::FindDirectChildrenOnly);
    if (!engine.rootObjects().isEmpty())
        delegate.setMainWindow(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    m_window = delegate.mainWindow();
    if (QQuickWindow *window = m_window) {
        // The window's thread waits, on the window's first exposure, until that frame is drawn
        // and swapped, and later asks for a frame wait while the render thread still draws the
        // one before. With a software GL each new material compiles its shaders as it is first
        // drawn, so the first frame is the window's colour alone, and the content, made once
        // that is on screen, is shown with the chrome in one frame once all of it is made
        // (the asynchronous parts too), with no entrance moving until that frame is swapped.
        window->contentItem()->setOpacity(0);
        m_giveUp = new QTimer(this);
        m_giveUp->setSingleShot(true);
        m_giveUp->setInterval(ShowContentAfterMs);
        // A part that never settles, or a window hidden before its frame, holds nothing back.
        connect(m_giveUp, &QTimer::timeout, this, [this] {
            showContent(true);
            m_entrances.reset();
        });
        connect(window, &QQuickWindow::frameSwapped, this, [this, window] {
            m_entrances = std::make_unique<EntranceMotion::Hold>();
            m_giveUp->start();
            window->setProperty("contentWanted", true);
            showContent(false);
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        connect(window, SIGNAL(contentSettledChanged()), this, SLOT(showSettledContent()));
        // What the start made is collected once the first screen is up, not in the first tap:
        // the engine also raises its collection threshold then, as the start's live strings
        // already come near the first one.
        connect(window, SIGNAL(contentReadyChanged()), m_changed, SLOT(start()));
    }
}

MainWindowShell::~MainWindowShell()
{
    // The render thread calls afterFrame's connections directly: none starts once this goes.
    if (QQuickWindow *window = m_window)
        disconnect(window, nullptr, this, nullptr);
}

void MainWindowShell::showSettledContent()
{
    showContent(false);
}

void MainWindowShell::showContent(bool evenUnsettled)
{
    QQuickWindow *window = m_window;
    if (!window || m_shown || !window->property("contentWanted").toBool()
        || !(evenUnsettled || window->property("contentSettled").toBool()))
        return;
    m_shown = true;
    window->contentItem()->setOpacity(1);
    afterFrame(window, [this] {
        m_giveUp->stop();
        emit contentDrawn();
        // Then one frame with the entrances drawn faintly, and they move once it is on screen.
        if (QQuickWindow *window = m_window; window && m_entrances) {
            m_entrances->showFaintly();
            window->update();
            afterFrame(window, [this] { m_entrances.reset(); });
        }
    });
}

void MainWindowShell::afterFrame(QQuickWindow *window, std::function<void()> then)
{
    // The frame that carries what is set now is the first synchronized from now on; the render
    // thread tells its swap from that of a frame still on the way.
    struct Frame
    {
        std::atomic<bool> synced = false;
        std::atomic<bool> swapped = false;
        QMetaObject::Connection sync, swap;
    };
    auto frame = std::make_shared<Frame>();
    frame->sync = connect(window, &QQuickWindow::afterSynchronizing, this, [frame] { frame->synced = true; },
                          Qt::DirectConnection);
    frame->swap = connect(window, &QQuickWindow::frameSwapped, this, [this, frame, then = std::move(then)] {
        if (!frame->synced || frame->swapped.exchange(true))
            return;
        QMetaObject::invokeMethod(this, [frame, then] {
            disconnect(frame->sync);
            disconnect(frame->swap);
            then();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}
