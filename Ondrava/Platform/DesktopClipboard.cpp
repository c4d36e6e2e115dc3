#include "DesktopClipboard.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace {

QClipboard *board()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

quint64 &generation()
{
    static quint64 changes = 0;
    return changes;
}

void watch()
{
    static bool watching = false;
    QClipboard *clipboard = board();
    if (watching || !clipboard)
        return;
    watching = true;
    QObject::connect(clipboard, &QClipboard::changed, clipboard, [](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++generation();
    });
}

} // namespace

namespace DesktopClipboard {

bool isAvailable()
{
    return board() != nullptr;
}

QString text()
{
    QClipboard *clipboard = board();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

bool ownsContent()
{
    QClipboard *clipboard = board();
    return clipboard && clipboard->ownsClipboard();
}

void setText(const QString &text)
{
    if (QClipboard *clipboard = board())
        clipboard->setText(text, QClipboard::Clipboard);
}

const QMimeData *content()
{
    QClipboard *clipboard = board();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

void setContent(QMimeData *data)
{
    QClipboard *clipboard = board();
    if (!clipboard) {
        delete data;
        return;
    }
    if (data)
        clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        clipboard->clear(QClipboard::Clipboard);
}

QString selectionText()
{
    QClipboard *clipboard = board();
    return clipboard && clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

quint64 changeCount()
{
    watch();
    return generation();
}

void setConcealedText(const QString &text)
{
    if (!board())
        return;
    watch();
    auto *data = new QMimeData;
    data->setText(text);
    // The Linux convention by which clipboard managers leave an entry unrecorded.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    setContent(data);
}

void clearLater(quint64 changeCount, double seconds)
{
    if (!board())
        return;
    watch();
    // A wall-clock deadline, rechecked often, so the clear is not delayed by a suspend.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + qint64(std::max(0.0, seconds) * 1000);
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(int(std::clamp(seconds * 1000, 10.0, 1000.0)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, changeCount] {
        if (QDateTime::currentMSecsSinceEpoch() < deadline)
            return;
        timer->stop();
        timer->deleteLater();
        if (generation() == changeCount)
            setContent(nullptr);
    });
    timer->start();
}

} // namespace DesktopClipboard
