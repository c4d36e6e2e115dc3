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
#include <QQuickWindow>
#include <QTimer>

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
    if (QQuickWindow *window = delegate.mainWindow()) {
        // The content is made once the first frame, of the window's chrome alone, is on screen.
        // The window's thread waits for the frame it draws on being exposed, which on a software
        // renderer compiles every shader that frame uses: with the home screen in it, that one
        // wait was about half a second; apart, each is shorter.
        connect(window, &QQuickWindow::frameSwapped, this, [this, window] {
            window->setProperty("contentWanted", true);
            connect(window, &QQuickWindow::frameSwapped, this, &MainWindowShell::contentDrawn,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        // What the start made is collected once the first screen is up, not in the first tap:
        // the engine also raises its collection threshold then, as the start's live strings
        // already come near the first one.
        connect(window, SIGNAL(contentReadyChanged()), m_changed, SLOT(start()));
    }
}

MainWindowShell::~MainWindowShell() = default;
