/*
 * Reads the selection of the application in front and types text into it. capture() tries its
 * sources in turn and stops at the first that gives more than whitespace, with the simulated copy
 * last because it disturbs the clipboard. Both backends are reached through accessibility() and
 * input(), which create them when needed. Waits suspend the coroutine instead of blocking the
 * event loop, so the object must outlive an unfinished capture() or typeText().
 */
#include "SelectionCapture.h"

#include "DesktopClipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace {

QCoro::Task<void> sleepMs(int ms)
{
    // The timer lives in the coroutine frame and so survives the suspension. Returning to the
    // event loop matters to the polling loops, since clipboard changes are delivered there.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

bool hasText(const std::optional<QString> &text)
{
    // Trimming is only for the test: a blank selection counts as none, while an accepted text
    // keeps its outer whitespace.
    return text && !text->trimmed().isEmpty();
}

} // namespace

SelectionCapture::SelectionCapture(std::shared_ptr<AccessibilityInterface> accessibility,
                                   std::shared_ptr<SyntheticInputInterface> input)
    : m_accessibility(std::move(accessibility)), m_input(std::move(input))
{
}

std::shared_ptr<SelectionCapture> SelectionCapture::desktop()
{
    auto capture = std::make_shared<SelectionCapture>();
    capture->m_makeAccessibility = createDesktopAccessibility;
    capture->m_makeInput = createDesktopSyntheticInput;
    return capture;
}

AccessibilityInterface &SelectionCapture::accessibility()
{
    // A backend already present is kept, otherwise the factory makes one, otherwise a null backend
    // steps in. A factory must not return null, because the pointer is dereferenced below.
    if (!m_accessibility) {
        if (m_makeAccessibility)
            m_accessibility = m_makeAccessibility();
        else
            m_accessibility = std::make_shared<NullAccessibility>(QString());
    }
    return *m_accessibility;
}

SyntheticInputInterface &SelectionCapture::input()
{
    if (!m_input) {
        if (m_makeInput)
            m_input = m_makeInput();
        else
            m_input = std::make_shared<NullSyntheticInput>(QString());
    }
    return *m_input;
}

std::optional<FrontApplication> SelectionCapture::frontmostApp()
{
    auto app = input().frontmostApplication();
    // This program is never the source of a selection.
    if (!app || app->pid == QCoreApplication::applicationPid())
        return std::nullopt;
    return app;
}

std::shared_ptr<AccessibleElement> SelectionCapture::focusedElement()
{
    const auto app = frontmostApp();
    if (!app || !accessibility().isAvailable())
        return {};
    return accessibility().focusedElement(app->pid);
}

std::optional<QString> SelectionCapture::stringAttribute(const std::shared_ptr<AccessibleElement> &element,
                                                         const QString &name)
{
    // A null element reads as one without the attribute, so the result of focusedElement() can be
    // passed in unchecked.
    return element ? element->stringAttribute(name) : std::nullopt;
}

std::optional<QRect> SelectionCapture::frame(const std::shared_ptr<AccessibleElement> &element)
{
    return element ? element->frame() : std::nullopt;
}

QStringList SelectionCapture::labelTexts(const std::shared_ptr<AccessibleElement> &element)
{
    QStringList texts;
    if (!element)
        return texts;
    static const char *const attributes[] = {"AXTitle", "AXDescription", "AXPlaceholderValue",
                                             "AXHelp",  "AXLabel",       "AXIdentifier"};
    for (const char *attribute : attributes) {
        const auto text = element->stringAttribute(QString::fromLatin1(attribute));
        if (text && !text->isEmpty())
            texts << *text;
    }
    // A separate title element adds one more text. AXTitle is asked only when AXValue is absent;
    // an AXValue that is present but empty adds nothing.
    if (const auto title = element->titleElement()) {
        auto text = title->stringAttribute(QStringLiteral("AXValue"));
        if (!text)
            text = title->stringAttribute(QStringLiteral("AXTitle"));
        if (text && !text->isEmpty())
            texts << *text;
    }
    return texts;
}

const QSet<QString> &SelectionCapture::textRoles()
{
    static const QSet<QString> roles{QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"),
                                     QStringLiteral("AXComboBox"), QStringLiteral("AXSearchField")};
    return roles;
}

bool SelectionCapture::isTerminal(const FrontApplication &app)
{
    static const QStringList known{QStringLiteral("term"),     QStringLiteral("konsole"),   QStringLiteral("kitty"),
                                   QStringLiteral("alacritty"), QStringLiteral("rxvt"),      QStringLiteral("tilix"),
                                   QStringLiteral("terminator"), QStringLiteral("wezterm"),  QStringLiteral("foot"),
                                   QStringLiteral("yakuake"),   QStringLiteral("guake"),     QStringLiteral("tilda"),
                                   QStringLiteral("st-256color"), QStringLiteral("cool-retro-term")};
    // Names match by lowercase substring, so "org.kde.konsole" is found through "konsole". "st"
    // has to match whole, because as a substring it would also catch a name like "system
    // settings".
    for (const QString &name : {app.name.toLower(), app.appId.toLower()}) {
        if (name == QLatin1String("st"))
            return true;
        for (const QString &part : known) {
            if (name.contains(part))
                return true;
        }
    }
    return false;
}

QCoro::Task<SelectionCapture::Result> SelectionCapture::capture()
{
    const auto front = frontmostApp();
    if (!front)
        co_return Result{};
    // Empty names become absent values. The application is filled in before any text is sought, so
    // the caller learns it even when no selection is found.
    Result result{front->name.isEmpty() ? std::nullopt : std::optional<QString>(front->name),
                  front->appId.isEmpty() ? std::nullopt : std::optional<QString>(front->appId), std::nullopt};
    if (!accessibility().isAvailable() && !input().isAvailable())
        co_return result;

    if (accessibility().isAvailable()) {
        // Uses the pid fetched at the start; focusedElement() would ask for the front application
        // again and could answer for a different one than the result names.
        const auto selected = stringAttribute(accessibility().focusedElement(front->pid),
                                              QStringLiteral("AXSelectedText"));
        if (hasText(selected)) {
            result.text = selected;
            co_return result;
        }
    }

    // X11 keeps the latest selection in PRIMARY: no keystroke needed, nothing to restore.
    if (const QString primary = DesktopClipboard::selectionText(); !primary.trimmed().isEmpty()) {
        result.text = primary;
        co_return result;
    }

    // Keys still held down would join the simulated chord, Shift for example turning Ctrl+C into
    // Ctrl+Shift+C. After 0.4 s the copy goes ahead even if they are still held.
    co_await waitForModifierRelease(ModifierWaitSeconds);
    result.text = co_await simulatedCopy(CopyLimitSeconds, front);
    co_return result;
}

QCoro::Task<void> SelectionCapture::waitForModifierRelease(double seconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (input().modifiersHeld() && elapsed.elapsed() < qint64(seconds * 1000))
        co_await sleepMs(PollStepMs);
}

QCoro::Task<std::optional<QString>> SelectionCapture::simulatedCopy(double seconds,
                                                                    std::optional<FrontApplication> front)
{
    // Without a known front application the terminal check is skipped, so a caller passing none
    // must know that Ctrl+C does no harm there.
    if (!DesktopClipboard::isAvailable() || !input().isAvailable() || (front && isTerminal(*front)))
        co_return std::nullopt;
    // The snapshot and the count must both be taken before the keystroke. Afterwards the clipboard
    // could already hold the copied text, and the loop below would wait for a change that had
    // already happened.
    const Snapshot snapshot = snapshotPasteboard();
    const quint64 before = DesktopClipboard::changeCount();
    // Covers 0.3 + 0.7 = 1 s from here, so the copy, the 20 ms settling and the restore normally
    // all fall within the quiet time.
    holdClipboardHistory(seconds + QuietExtraSeconds);
    input().sendKeyChord(QStringLiteral("ctrl+c"));

    QElapsedTimer elapsed;
    elapsed.start();
    while (DesktopClipboard::changeCount() == before && elapsed.elapsed() < qint64(seconds * 1000))
        co_await sleepMs(PollStepMs);
    if (DesktopClipboard::changeCount() == before || !DesktopClipboard::isAvailable())
        co_return std::nullopt;

    // The wait goes back to the event loop, where the clipboard can become unavailable, hence the
    // second check after it.
    co_await sleepMs(SettleMs);
    if (!DesktopClipboard::isAvailable())
        co_return std::nullopt;
    // The text has to be read before the restore replaces it. The restore comes before the blank
    // check, so a copy that brought no text, such as an image, is undone too.
    const QString text = DesktopClipboard::text();
    restorePasteboard(snapshot);
    if (text.trimmed().isEmpty())
        co_return std::nullopt;
    co_return text;
}

SelectionCapture::Snapshot SelectionCapture::snapshotPasteboard()
{
    Snapshot snapshot;
    const QMimeData *data = DesktopClipboard::content();
    if (!data || data->formats().isEmpty())
        return snapshot;
    QList<QPair<QString, QByteArray>> entry;
    // The bytes are copied out now because the clipboard owns the mime data, which does not
    // outlast the next change of content. Formats that yield null data are left out.
    for (const QString &format : data->formats()) {
        const QByteArray bytes = data->data(format);
        if (!bytes.isNull())
            entry.append({format, bytes});
    }
    snapshot.append(entry);
    return snapshot;
}

void SelectionCapture::restorePasteboard(const Snapshot &snapshot)
{
    if (!DesktopClipboard::isAvailable())
        return;
    DesktopClipboard::setContent(nullptr);
    // An empty snapshot has no formats to put back.
    if (snapshot.isEmpty())
        return;
    auto *data = new QMimeData;
    for (const auto &entry : snapshot) {
        for (const auto &[format, bytes] : entry)
            data->setData(format, bytes);
    }
    DesktopClipboard::setContent(data);
}

void SelectionCapture::holdClipboardHistory(double seconds)
{
    const QDateTime until = QDateTime::currentDateTimeUtc().addMSecs(qint64(seconds * 1000));
    // The quiet time only ever grows: with a hold until 12:00:05, a request ending at 12:00:03
    // changes nothing, so a short hold cannot cut a longer one.
    if (until > m_quietUntil)
        m_quietUntil = until;
}

QStringList SelectionCapture::typingChunks(const QString &text)
{
    QStringList chunks;
    qsizetype start = 0;
    while (start < text.size()) {
        // For 20 units with a surrogate pair at indexes 15 and 16, the first chunk shrinks to 15
        // units and the second takes the other 5, starting with the whole pair. Only a full chunk
        // with text after it shrinks, so the loop always advances.
        qsizetype length = std::min<qsizetype>(ChunkUnits, text.size() - start);
        // A chunk never ends between the two halves of one character.
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate()
            && text.at(start + length).isLowSurrogate())
            --length;
        chunks << text.mid(start, length);
        start += length;
    }
    return chunks;
}

QCoro::Task<void> SelectionCapture::typeText(const QString &text)
{
    // The chunks are cut before the first suspension, so `text` is not read again once the caller
    // has control back. The closing pause runs even for an empty text.
    for (const QString &chunk : typingChunks(text)) {
        input().typeText(chunk);
        co_await sleepMs(ChunkPauseMs);
    }
    co_await sleepMs(AfterTypingMs);
}
