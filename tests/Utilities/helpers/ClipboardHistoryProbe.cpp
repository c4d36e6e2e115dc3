// Runs the clipboard history over the desktop's clipboard in a process of its own, the
// applications named after the folder excluded ("--front" first: with a window of its own in
// front, as the program's own window is while another program copies); prints
// READY once recording; a line "paste TEXT" on its standard input puts TEXT back and pastes it
// into the window in front; "KEPT kind|text|source" tells of each new entry as it is kept; when
// the input closes it prints what it kept, one "kind|text" per line.
#include "ActiveWindow.h"
#include "ClipboardAccess.h"
#include "ClipboardStore.h"
#include "SelectionCapture.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QSet>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const char *kindName(const ClipItem &item)
{
    return item.kind == ClipItem::Kind::link    ? "link"
           : item.kind == ClipItem::Kind::image ? "image"
           : item.kind == ClipItem::Kind::files ? "files"
                                                : "text";
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QtClipboardAccess clipboard;
    ClipboardDeps deps;
    deps.desktop = SelectionCapture::desktop();
    ClipboardStore store(&clipboard, QString::fromUtf8(argv[1]), deps);
    QSet<QString> excluded;
    const bool front = argc > 2 && QByteArray(argv[2]) == "--front";
    for (int i = front ? 3 : 2; i < argc; ++i)
        excluded.insert(QString::fromUtf8(argv[i]));
    QRasterWindow window;
    if (front) {
        showActive(window);
    }
    store.setExcluded(excluded);
    store.start();
    QSet<QString> told;
    QObject::connect(&store, &ClipboardStore::itemsChanged, &app, [&] {
        for (const ClipItem &item : store.items()) {
            const QString line = QString::fromLatin1(kindName(item)) + u'|' + item.text;
            if (told.contains(line))
                continue;
            told.insert(line);
            std::fprintf(stdout, "KEPT %s|%s\n", line.toUtf8().constData(), item.sourceApp.value_or(QString()).toUtf8().constData());
        }
        std::fflush(stdout);
    });
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0) {
            const QString line = QString::fromUtf8(buffer, count).trimmed();
            if (line.startsWith(QLatin1String("paste "))) {
                ClipItem item;
                item.text = line.mid(6);
                // This program has no window: the keyboard is with the window in front.
                store.paste(item, true);
            }
            return;
        }
        std::fputs("END\n", stdout);
        for (const ClipItem &item : store.items())
            std::fprintf(stdout, "%s|%s\n", kindName(item), item.text.toUtf8().constData());
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
