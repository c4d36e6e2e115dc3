// Runs the field inserter in a process of its own on the real display, where the clipboard is
// the desktop's, and prints what happened as one JSON line.
#include "FieldInserter.h"
#include "FieldWatcher.h"
#include "SelectionCapture.h"

#include <QClipboard>
#include <QDateTime>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTest>

#include <cstdio>

namespace {

const char *outcomeName(FieldInserter::Outcome outcome)
{
    switch (outcome) {
    case FieldInserter::Outcome::inserted:
        return "inserted";
    case FieldInserter::Outcome::typed:
        return "typed";
    case FieldInserter::Outcome::pasted:
        return "pasted";
    case FieldInserter::Outcome::copied:
        return "copied";
    case FieldInserter::Outcome::failed:
        return "failed";
    }
    return "";
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    const QString text = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QCoreApplication::processEvents();

    const std::shared_ptr<SelectionCapture> desktop = SelectionCapture::desktop();
    FieldInserter inserter(*desktop);
    FieldInserter::Timing timing;
    timing.clearSeconds = 0.5;
    QJsonObject out;
    const auto target = inserter.currentTarget();
    out[QStringLiteral("app")] = target.appName.value_or(QString());
    out[QStringLiteral("element")] = bool(target.element);
    out[QStringLiteral("secure")] = target.isSecure;
    QElapsedTimer elapsed;
    elapsed.start();
    if (mode == QLatin1String("watch")) {
        // Prints WATCHING once it watches, then each change of the button with the time it was
        // seen and where it sits, and SEEN:<secure> once the watcher has answered a focus move;
        // ends half a second after the third change.
        FieldWatcher watcher({[] { return true; }, [] { return true; }, [] { return true; }, [] { return false; },
                              [] {}, desktop});
        // The form is started before the accessibility registry, which learns of it only once
        // the first client has started it: watch once the registry knows the form's focus.
        const auto formKnown = [&desktop] {
            const auto front = desktop->frontmostApp();
            return front && desktop->accessibility().focusedElement(front->pid);
        };
        QElapsedTimer known;
        known.start();
        while (known.elapsed() < 20000 && !formKnown())
            QTest::qWait(20);
        watcher.refresh();
        // A listener of our own, registered after the watcher's: by the time the loop below runs
        // again after a focus event, the watcher has taken that event too.
        QList<bool> moves;
        const DesktopSubscription seen = desktop->accessibility().watchFocus(
            [&moves](const std::shared_ptr<AccessibleElement> &element, qint64) {
                moves << (SelectionCapture::stringAttribute(element, QStringLiteral("AXSubrole"))
                          == QStringLiteral("AXSecureTextField"));
            });
        std::printf("WATCHING\n");
        std::fflush(stdout);
        bool shown = false;
        int changes = 0;
        QElapsedTimer running;
        running.start();
        QElapsedTimer sinceThird;
        while (running.elapsed() < 90000 && !(sinceThird.isValid() && sinceThird.elapsed() > 500)) {
            QTest::qWait(5);
            const bool now = watcher.button() && watcher.button()->isVisible();
            if (now != shown) {
                shown = now;
                const QRect at = now ? watcher.button()->geometry() : QRect();
                std::printf("BUTTON:%d:%lld:%d,%d,%d,%d\n", int(now), QDateTime::currentMSecsSinceEpoch(), at.x(),
                            at.y(), at.width(), at.height());
                std::fflush(stdout);
                if (++changes == 3)
                    sinceThird.start();
            }
            // Said only after the button was looked at, so a move it answered wrongly is printed first.
            for (const bool secure : std::exchange(moves, {})) {
                std::printf("SEEN:%d:%lld\n", int(secure), QDateTime::currentMSecsSinceEpoch());
                std::fflush(stdout);
            }
        }
        return 0;
    }
    if (mode == QLatin1String("target")) {
        // The capture alone.
    } else if (mode == QLatin1String("deliver")) {
        out[QStringLiteral("outcome")] = outcomeName(QCoro::waitFor(inserter.deliver(text, target, timing)));
    } else if (mode == QLatin1String("type")) {
        const auto before = SelectionCapture::stringAttribute(target.element, QStringLiteral("AXValue"));
        QCoro::waitFor(desktop->typeText(text));
        QTest::qWait(100);
        const auto after = SelectionCapture::stringAttribute(target.element, QStringLiteral("AXValue"));
        out[QStringLiteral("tookEffect")] = FieldInserter::typingTookEffect(text, before, after);
    } else if (mode == QLatin1String("paste")) {
        QCoro::waitFor(inserter.pasteWithCommandV(text, target.app, timing));
    } else if (mode == QLatin1String("copy")) {
        out[QStringLiteral("outcome")] = outcomeName(QCoro::waitFor(inserter.deliver(text, {}, timing)));
        const QMimeData *data = clipboard->mimeData();
        out[QStringLiteral("copied")] = data ? data->text() : QString();
        out[QStringLiteral("hint")] = data ? QString::fromLatin1(data->data(QStringLiteral("x-kde-passwordManagerHint")))
                                           : QString();
        out[QStringLiteral("selection")] = clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection)
                                                                          : QString();
        QTest::qWait(1500);
    }
    out[QStringLiteral("ms")] = double(elapsed.elapsed());
    out[QStringLiteral("clipboard")] = clipboard->text();
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
