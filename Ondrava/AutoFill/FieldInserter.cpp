/*
 * Delivers a text to a field of another application by trying several routes in a fixed order and
 * reporting which one was used. A caller takes a Target with currentTarget() while the foreign
 * field still has the focus, and deliver() later tries the accessibility interface, then typed
 * keys, then a paste chord, and last a plain copy. The first two routes are judged by reading the
 * field back where it can be read. Keys reach whatever window is in front, so the front process is
 * compared with the target's pid before keys are sent.
 */
#include "FieldInserter.h"

#include "DesktopClipboard.h"
#include "SelectionCapture.h"
#include "TextCut.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace {

std::optional<QString> attribute(const std::shared_ptr<AccessibleElement> &element, const char *name)
{
    return SelectionCapture::stringAttribute(element, QString::fromLatin1(name));
}

bool isSecure(const std::shared_ptr<AccessibleElement> &element)
{
    return attribute(element, "AXSubrole") == QStringLiteral("AXSecureTextField");
}

} // namespace

bool FieldInserter::trusted()
{
    return m_desktop.accessibility().isAvailable();
}

// A target without a pid, or a desktop with no front application, counts as not in front, so no
// keys are sent then.
bool FieldInserter::targetInFront(const Target &target)
{
    const auto front = m_desktop.frontmostApp();
    return front && target.pid && front->pid == *target.pid;
}

// Fills the target in stages and returns what it has so far: the pid and application are set even
// when the focused element cannot be had, and deliver() can then still type.
FieldInserter::Target FieldInserter::currentTarget()
{
    Target target;
    const auto front = m_desktop.frontmostApp();
    if (front) {
        target.pid = front->pid;
        target.appName = front->name;
        target.app = front;
    }
    if (!front || !trusted())
        return target;
    auto element = m_desktop.accessibility().focusedElement(front->pid);
    if (!element)
        return target;
    // The element reported as focused must belong to the front process; one from another process
    // is dropped and the target keeps only its application.
    const auto pid = element->processId();
    if (!pid || *pid != front->pid)
        return target;
    target.element = element;
    target.isSecure = isSecure(element);
    return target;
}

bool FieldInserter::isMultiLine(const std::shared_ptr<AccessibleElement> &element)
{
    return attribute(element, "AXRole") == QStringLiteral("AXTextArea");
}

// Works unit by unit, then cuts to length. "A\r\nB\tC" becomes "A\nB C" for a multi-line field and
// "A B C" for a single-line one.
QString FieldInserter::preparedText(const QString &text, bool multiLine)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), MaxCharacters * 2));
    const QChar lineBreak = multiLine ? QChar(u'\n') : QChar(u' ');
    // Stops after about 4 × 4096 = 16384 units of output, so a huge text is not walked to its end;
    // the exact cut is made by leadingCharacters() below.
    for (qsizetype i = 0; i < text.size() && out.size() < MaxCharacters * 4; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += lineBreak;
            // A CR LF pair is one line break, so the LF is skipped here.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out += lineBreak;
        } else if (c == u'\t') {
            // Tab and the line breaks are control characters too, so they must be handled before
            // the category test, which would drop them without leaving a space.
            out += u' ';
        } else if (c.category() != QChar::Other_Control) {
            out += c;
        }
    }
    return leadingCharacters(out, MaxCharacters);
}

bool FieldInserter::insert(const QString &rawText, const std::shared_ptr<AccessibleElement> &element)
{
    if (!element)
        return false;
    const auto role = attribute(element, "AXRole");
    if (!role || !SelectionCapture::textRoles().contains(*role))
        return false;
    if (isSecure(element))
        return false;
    const QString text = preparedText(rawText, *role == QLatin1String("AXTextArea"));
    if (text.isEmpty())
        return false;
    // Read before any change: a field that already contained the text would otherwise pass the
    // check below although nothing was written.
    const QString before = attribute(element, "AXValue").value_or(QString());
    const bool writable = element->isTextWritable();
    if (writable && element->replaceSelection(text)) {
        // The call's own result is not enough; the value must have changed and must contain the
        // text.
        const auto after = attribute(element, "AXValue");
        if (after && *after != before && after->contains(text))
            return true;
    }
    // A field that already holds text is never overwritten as a whole.
    if (!before.isEmpty() || !writable || !element->setContents(text))
        return false;
    // After setting the whole contents the value must equal the text exactly, or the caller moves
    // on to the next route.
    const auto after = attribute(element, "AXValue");
    return after && *after == text;
}

// Decides whether a paste must follow the typing. A field that cannot be read counts as success,
// since pasting as well could enter the text twice. Any change counts too: typing 12345678 into an
// empty field that shows "1234 5678" is a success although the text is not contained literally.
bool FieldInserter::typingTookEffect(const QString &text, const std::optional<QString> &before,
                                     const std::optional<QString> &after)
{
    if (!after)
        return true;
    if (after->contains(text))
        return true;
    return *after != before.value_or(QString());
}

QCoro::Task<bool> FieldInserter::pasteWithCommandV(QString text, std::optional<FrontApplication> app)
{
    return pasteWithCommandV(std::move(text), std::move(app), Timing{});
}

QCoro::Task<bool> FieldInserter::pasteWithCommandV(QString text, std::optional<FrontApplication> app, Timing timing)
{
    if (!DesktopClipboard::isAvailable())
        co_return false;
    // The snapshot has to come before setConcealedText(), or the restore would put back the
    // inserted text.
    const auto snapshot = SelectionCapture::snapshotPasteboard();
    m_desktop.holdClipboardHistory(timing.historyHoldSeconds);
    DesktopClipboard::setConcealedText(text);
    const bool terminal = app && SelectionCapture::isTerminal(*app);
    m_desktop.input().sendKeyChord(terminal ? QStringLiteral("ctrl+shift+v") : QStringLiteral("ctrl+v"));
    // The other application reads the clipboard in its own time after the chord; restoring at once
    // could make it paste the old content.
    co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(0, timing.restorePauseMs)));
    SelectionCapture::restorePasteboard(snapshot);
    co_return true;
}

QCoro::Task<FieldInserter::Outcome> FieldInserter::deliver(QString text, Target target)
{
    return deliver(std::move(text), std::move(target), Timing{});
}

// Text and target are taken by value because the coroutine is suspended several times and must own
// what it uses afterwards.
QCoro::Task<FieldInserter::Outcome> FieldInserter::deliver(QString rawText, Target target, Timing timing)
{
    const QString text = preparedText(rawText, isMultiLine(target.element));
    if (trusted() && target.pid) {
        // 1. The target back in front: this program's panel had the keyboard.
        if (target.app && target.app->window != 0 && !targetInFront(target))
            m_desktop.input().activateWindow(target.app->window);
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(0, timing.activationPauseMs)));
        // Waits up to 20 × 50 ms = 1 s for the target to come forward. Once it is in front, the
        // remaining looks no longer sleep.
        for (int look = 0; look < timing.frontLooks; ++look) {
            if (!targetInFront(target))
                co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(0, timing.frontLookMs)));
        }
        // 2. Through the accessibility interface.
        std::optional<QString> before;
        if (target.element) {
            if (insert(text, target.element))
                co_return Outcome::inserted;
            // Read again after insert() failed, so that a change made by that attempt is not taken
            // for the effect of typing.
            before = attribute(target.element, "AXValue");
        }
        // 3. Keys reach whatever is in front, so only the target may be in front.
        if (targetInFront(target)) {
            // Modifiers still held from a hotkey would turn typed letters into shortcuts.
            co_await m_desktop.waitForModifierRelease(timing.modifierSeconds);
            // The wait gave the user time to switch windows: look again right before typing.
            if (targetInFront(target)) {
                co_await m_desktop.typeText(text);
                // With no earlier value to compare against, the typing cannot be checked and is
                // reported as done.
                if (!target.element || !before)
                    co_return Outcome::typed;
                auto after = attribute(target.element, "AXValue");
                for (int check = 0; check < timing.typingChecks; ++check) {
                    // Sleeps only while the field reads the same as before, at most 10 × 80 ms =
                    // 800 ms, to give a slow application time to show the text.
                    if (after && !after->contains(text) && *after == *before) {
                        co_await QCoro::sleepFor(std::chrono::milliseconds(std::max(0, timing.typingCheckMs)));
                        after = attribute(target.element, "AXValue");
                    }
                }
                if (typingTookEffect(text, before, after))
                    co_return Outcome::typed;
                // The checks took time as well, so the front window is looked at once more before
                // the paste keys.
                if (targetInFront(target)) {
                    const bool pasted = co_await pasteWithCommandV(text, target.app, timing);
                    if (pasted)
                        co_return Outcome::pasted;
                }
            }
        }
    }
    // 7. Copy only, where there is a clipboard to copy to.
    if (!DesktopClipboard::isAvailable())
        co_return Outcome::failed;
    DesktopClipboard::setConcealedText(text);
    // The change count is read after the text was set, so it is the count of this copy.
    DesktopClipboard::clearLater(DesktopClipboard::changeCount(), timing.clearSeconds);
    co_return Outcome::copied;
}
