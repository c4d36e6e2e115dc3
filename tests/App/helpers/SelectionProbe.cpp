// Runs selection capture or typing in a process of its own on the real display, where
// the clipboard is the desktop's, and prints what it found; also reports the window in front
// and sends key chords for the tests of the floating panels.
#include "SelectionCapture.h"
#include "X11SyntheticInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    // The window in front (its process and class), or a key chord sent to it.
    if (mode == QLatin1String("front") || mode == QLatin1String("key")) {
        X11SyntheticInput input;
        if (mode == QLatin1String("key"))
            return input.sendKeyChord(QString::fromUtf8(argc > 2 ? argv[2] : "")) ? 0 : 1;
        const auto front = input.frontmostApplication();
        QJsonObject out;
        out[QStringLiteral("pid")] = front ? double(front->pid) : 0;
        out[QStringLiteral("name")] = front ? front->name : QString();
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputs("\n", stdout);
        return 0;
    }
    const std::shared_ptr<SelectionCapture> desktop = SelectionCapture::desktop();
    if (mode == QLatin1String("type")) {
        QCoro::waitFor(desktop->typeText(QString::fromUtf8(argc > 2 ? argv[2] : "")));
        return 0;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (argc > 2) {
        clipboard->setText(QString::fromUtf8(argv[2]));
        QCoreApplication::processEvents();
    }
    const auto result = QCoro::waitFor(desktop->capture());
    QJsonObject out;
    out[QStringLiteral("name")] = result.appName.value_or(QString());
    out[QStringLiteral("text")] = result.text ? QJsonValue(*result.text) : QJsonValue();
    out[QStringLiteral("clipboard")] = clipboard->text();
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
