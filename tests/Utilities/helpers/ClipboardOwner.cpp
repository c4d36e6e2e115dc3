// Another application on the real display: puts a text on the clipboard and keeps owning it
// until it is killed. "secret" and "concealed" mark the copy the way password managers do,
// "files" offers the text as a file list and "image" offers a small picture instead;
// "window" copies from a window of its own that is in front, as a user copying in an
// application would; "named" names its process and class on the window that owns the
// clipboard, as GTK's applications do.
#include "ActiveWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRasterWindow>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

// X11 names clash with Qt's: it comes after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    auto *data = new QMimeData;
    const QString text = QString::fromUtf8(argc > 2 ? argv[2] : "");
    if (mode == QLatin1String("files")) {
        data->setUrls({QUrl::fromLocalFile(text)});
    } else if (mode == QLatin1String("image")) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
    } else {
        data->setText(text);
    }
    if (mode == QLatin1String("secret"))
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    if (mode == QLatin1String("concealed"))
        data->setData(QStringLiteral("org.nspasteboard.ConcealedType"), "");
    QRasterWindow window;
    if (mode == QLatin1String("window")) {
        showActive(window);
    }
    QGuiApplication::clipboard()->setMimeData(data);
    QCoreApplication::processEvents();
    if (mode == QLatin1String("named")) {
        Display *display = XOpenDisplay(nullptr);
        const Window owner = display ? XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) : None;
        if (owner != None) {
            const unsigned long pid = static_cast<unsigned long>(getpid());
            XChangeProperty(display, owner, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&pid), 1);
            XClassHint hint{const_cast<char *>("named-owner"), const_cast<char *>("Named Owner")};
            XSetClassHint(display, owner, &hint);
            XSync(display, False);
        }
        if (display)
            XCloseDisplay(display);
    }
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
