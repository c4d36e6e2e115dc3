#include "AppContainer.h"
#include "ActivationSequence.h"
#include "AppLanguage.h"
#include "DesktopEntry.h"
#include "DesktopFileChooser.h"
#include "InstanceBus.h"
#include "KitGallery.h"
#include "KitLanguage.h"
#include "MemoryTrim.h"
#include "OndravaApplication.h"
#include "StartFailureBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QDeadlineTimer>
#include <QThread>
#include <QUrl>
#include <QImageReader>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void describe(QCoreApplication &app)
{
    app.setApplicationName(QStringLiteral("Ondrava"));
    app.setOrganizationName(QStringLiteral("Ondrava"));
    app.setApplicationVersion(QStringLiteral(ONDRAVA_VERSION));
}

QString usageText()
{
    return QCoreApplication::translate("Ask",
                                       "用法：ondrava [链接或文件…]\n"
                                       "      ondrava ask 问题…\n"
                                       "      ondrava quick-ask [文字…]\n"
                                       "      ondrava --gallery\n"
                                       "      ondrava --help\n"
                                       "\n"
                                       "  ask 问题…   把问题交给岚朵（没有运行时先启动它），打印回答\n"
                                       "  quick-ask   打开随手问，带上这段文字（不写时读标准输入）\n"
                                       "  --gallery   显示界面组件\n"
                                       "  --help      显示这段说明\n");
}

bool isHelp(const char *argument)
{
    return qstrcmp(argument, "--help") == 0 || qstrcmp(argument, "-h") == 0;
}

// "ondrava --help": the usage on standard output.
int runHelp(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    describe(app);
    installInterfaceTranslators();
    QTextStream(stdout) << usageText();
    return 0;
}

// An option the program does not know is a mistake of the command line; the window stays closed.
int rejectOption(const QString &option)
{
    installInterfaceTranslators();
    QTextStream(stderr) << QCoreApplication::translate("Ask", "未知的选项：%1").arg(option) << "\n\n" << usageText();
    return 2;
}

// The bus of the running application, which is started first when needed; none, after saying
// why on `err`, when it does not start. Without a session bus the process ends here.
std::unique_ptr<InstanceBus> runningInstance(QTextStream &err)
{
    if (!InstanceBus::busAnswers(std::chrono::seconds(4))) {
        err << QCoreApplication::translate("Ask", "没有可用的会话总线，无法把问题交给岚朵。") << '\n';
        err.flush();
        // A bus that never answered holds a thread inside D-Bus, which an orderly exit would wait for.
        std::_Exit(1);
    }
    auto bus = std::make_unique<InstanceBus>();
    if (!bus->isRunning()) {
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}) || !bus->waitUntilRunning(20000)) {
            err << QCoreApplication::translate("Ask", "岚朵没有启动，请先打开岚朵再试。") << '\n';
            return nullptr;
        }
    }
    return bus;
}

// "ondrava ask TEXT": the request goes to the running application, which is started
// first when needed; the reply text is printed when it comes.
int runAsk(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    describe(app);
    installInterfaceTranslators();
    QStringList words = app.arguments().mid(2);
    QTextStream err(stderr);
    if (words.size() == 1 && isHelp(argv[2])) {
        QTextStream(stdout) << usageText();
        return 0;
    }
    // Nothing to ask is a mistake of the command line, not a message for the model.
    if (words.join(u' ').trimmed().isEmpty()) {
        err << QCoreApplication::translate("Ask", "ondrava ask 后面要写上问题。") << "\n\n" << usageText();
        return 2;
    }
    const auto bus = runningInstance(err);
    if (!bus)
        return 1;
    // A reply may take as long as an assistant turn does.
    const auto reply = bus->sendAsk(words.join(u' '), 10 * 60 * 1000);
    if (!reply) {
        err << QCoreApplication::translate("Ask", "岚朵没有回答这个问题，请在岚朵窗口里查看。") << '\n';
        return 1;
    }
    if (!reply->isEmpty())
        QTextStream(stdout) << *reply << '\n';
    return 0;
}

// "ondrava quick-ask [TEXT]": quick ask opens in the running application with the text as its
// selection; without TEXT the text comes from standard input, so a desktop shortcut can pipe it.
int runQuickAsk(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    describe(app);
    installInterfaceTranslators();
    QTextStream err(stderr);
    const QStringList words = app.arguments().mid(2);
    if (words.size() == 1 && isHelp(argv[2])) {
        QTextStream(stdout) << usageText();
        return 0;
    }
    QString text;
    if (!words.isEmpty()) {
        text = words.join(u' ');
    } else {
        QFile input;
        if (input.open(stdin, QIODevice::ReadOnly))
            text = QString::fromUtf8(input.read(InstanceBus::QuickAskLimitBytes));
    }
    text = InstanceBus::quickAskText(text);
    if (text.isEmpty()) {
        err << QCoreApplication::translate("Ask", "没有可发送的文字") << '\n';
        return 2;
    }
    const auto bus = runningInstance(err);
    if (!bus)
        return 1;
    if (const auto error = bus->sendQuickAsk(text, QString())) {
        err << *error << '\n';
        return 1;
    }
    return 0;
}

// Loads the display's OpenGL driver on a thread of its own while this one builds the container
// and the window's QML loads: the first window otherwise loads it on this thread, the largest
// single step before the window maps (tens of ms for a software driver, which compiles itself
// in). The caller waits for the thread before any window uses OpenGL, so a driver that cannot
// serve two threads at once never has to.
std::unique_ptr<QThread> startLoadingOpenGL()
{
    // Not for the software renderer, which the scene graph takes when one is asked for by
    // name (graphicsApi() does not tell it).
    const bool backendNamed = !QQuickWindow::sceneGraphBackend().isEmpty()
        || !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE");
    if (backendNamed || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return nullptr;
    // On X11 Qt learns whether contexts may be made off the interface thread by making one and
    // asking the driver its name, which loads the whole driver: that question is asked on the
    // thread, and Qt keeps the answer for the window. Elsewhere the answer comes without a
    // context, and a platform that makes contexts on its interface thread alone is left to it.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!x11 && !QOpenGLContext::supportsThreadedOpenGL())
        return nullptr;
    std::unique_ptr<QThread> thread(QThread::create([x11] {
        if (x11) {
            QOpenGLContext::supportsThreadedOpenGL();
            return;
        }
        QOpenGLContext context;
        context.create();
    }));
    thread->start();
    return thread;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryTrim::mergeFreedBlocksAtOnce();
    // Pictures come from outside (files, replies, records): none may claim more memory than this.
    QImageReader::setAllocationLimit(256);

    InstanceBus::useLoginSessionBus();
    if (argc >= 2 && qstrcmp(argv[1], "ask") == 0)
        return runAsk(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "quick-ask") == 0)
        return runQuickAsk(argc, argv);
    if (argc >= 2 && isHelp(argv[1]))
        return runHelp(argc, argv);

    DesktopFileChooser::prepare();
    QApplication app(argc, argv);
    DesktopFileChooser::applicationMade();
    describe(app);

    QStringList links, files;
    bool gallery = false;
    bool voice = false;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("--gallery"))
            gallery = true;
        else if (argument == QLatin1String(DesktopEntry::VoiceSwitch))
            voice = true;
        else if (argument == QLatin1String("-demo"))
            continue;
        else if (argument.startsWith(QLatin1String("ondrava:")))
            links << argument;
        else if (argument.startsWith(QLatin1String("file:")))
            files << QUrl(argument).toLocalFile(); // the desktop entry's %U hands files over as URIs
        else if (!argument.startsWith(u'-'))
            files << QFileInfo(argument).absoluteFilePath();
        else
            return rejectOption(argument); // Qt has taken its own options out of the list by now
    }

    if (gallery) {
        installInterfaceTranslators();
        setKitLanguage(currentLanguage());
        return runKitGallery();
    }

    InstanceBus bus;
    const bool alone = bus.claim();
    if (!alone && bus.isRunning()) {
        // A second start: the running instance takes the request and comes forward.
        if (!links.isEmpty())
            bus.sendOpenUrls(links);
        if (!files.isEmpty())
            bus.sendOpenFiles(files);
        // The voice request brings the window forward itself.
        if (!voice || !bus.sendAskByVoice())
            bus.sendActivate();
        return 0;
    }
    auto openGL = startLoadingOpenGL();
    // The window's QML loads on the engine's thread from now on, while this thread builds the
    // container.
    auto engine = OndravaApplication::startLoadingMainWindow();
    // The system's font list and the default font's fallbacks (fontconfig reading its caches)
    // are read on a worker while the window's QML loads and the container is built; the window's
    // first text would otherwise wait for them on this thread. Qt keeps font engines and FreeType
    // faces per thread, so the worker is a thread of its own that ends at once: a pool thread
    // would hold a second copy of the font (about 3 MB) while it idles.
    QThread *fonts = QThread::create(
        [] { QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("岚朵")); });
    QObject::connect(fonts, &QThread::finished, fonts, &QObject::deleteLater);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, fonts, [fonts] { fonts->wait(); });
    fonts->start();
    // Texts are translated when made, not when their files are read.
    installInterfaceTranslators();
    if (!alone)
        qWarning("%s", qPrintable(bus.errorString()));

    QString error;
    QString detail;
    auto container = AppContainer::open(&error, &detail, &OndravaApplication::serveMainWindowLoading);
    // QML's loader stops at each module it imports until this thread answers, so it is answered
    // while the driver loads too: left waiting, it did the rest of its work inside the window's
    // load, after the driver.
    if (openGL)
        while (!openGL->wait(QDeadlineTimer(std::chrono::microseconds(500))))
            OndravaApplication::serveMainWindowLoading();
    // The desktop learns that this program opens "ondrava:" links, also when the start fails
    // (a link then starts it again and it says why it cannot run).
    const auto registerLinkHandler = [] {
        if (auto error = DesktopEntry::installSchemeHandler(QCoreApplication::applicationFilePath()))
            qWarning("%s", qPrintable(*error));
    };
    if (!container) {
        registerLinkHandler();
        // Without its record store the program cannot run; say why and stop. SQLite's own
        // text is for a support request, so it waits behind the details button.
        startFailureBox(error, detail)->exec();
        return 1;
    }
    container->activation().demo = app.arguments().contains(QStringLiteral("-demo"));
    OndravaApplication ondrava(std::move(container), alone ? &bus : nullptr, std::move(engine));
    // Registering the link handler writes and syncs two files on a new home: not before the window shows.
    QObject::connect(&ondrava, &OndravaApplication::launched, &ondrava, registerLinkHandler, Qt::SingleShotConnection);
    // "ondrava ask": one whole turn in a new conversation; the caller gets the final text.
    ondrava.setAskResponder(OndravaApplication::chatResponder(&ondrava.container().followUp()));
    for (const QString &link : links)
        ondrava.routeURL(link);
    if (!files.isEmpty())
        ondrava.openFiles(files);
    if (voice)
        ondrava.askByVoice();
    return app.exec();
}
