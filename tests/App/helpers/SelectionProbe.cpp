// Runs selection capture or typing in a process of its own on the real display, where
// the clipboard is the desktop's, and prints what it found.
#include "SelectionCapture.h"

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
    if (mode == QLatin1String("type")) {
        QCoro::waitFor(SelectionCapture::typeText(QString::fromUtf8(argc > 2 ? argv[2] : "")));
        return 0;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (argc > 2) {
        clipboard->setText(QString::fromUtf8(argv[2]));
        QCoreApplication::processEvents();
    }
    const auto result = QCoro::waitFor(SelectionCapture::capture());
    QJsonObject out;
    out[QStringLiteral("name")] = result.appName.value_or(QString());
    out[QStringLiteral("text")] = result.text ? QJsonValue(*result.text) : QJsonValue();
    out[QStringLiteral("clipboard")] = clipboard->text();
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
