/*
 * Acts on other applications by two routes: requests over the accessibility bus to one element,
 * and synthetic X input that lands wherever the pointer or the focus is. press and type start from
 * a path into the last read tree, which handleOf turns into a bus handle; they fall back on input
 * only after checking that the element is under the point or holds the focus. click, key and
 * scroll use input alone and take the caller's target as given. Waits are awaited rather than
 * blocking, so windows and focus can change between two steps.
 */
#include <QCoro/QCoroTimer>
#include <QDBusArgument>

// X11 (in the shared header) defines names that clash with Qt's: it comes after every Qt header.
#include "AXDriverPrivate.h"

// Acting on other applications: their actions, text, keys, clicks and the wheel.

using namespace AXDriverDetail;

// Asks the element to run one of its own actions and clicks its centre only if none reports
// success. True after the fallback means the click was sent, not that the element reacted.
QCoro::Task<bool> AXDriver::press(QList<int> path)
{
    auto finding = d->handleOf(path);
    const std::optional<AtspiRef> accessible = co_await std::move(finding);
    if (!accessible)
        co_return false;
    QDBusPendingCall listing = d->bus->call(*accessible, kAction, QString::fromLatin1("GetActions"));
    const QDBusMessage actions = co_await listing;
    QStringList names;
    // A failed or empty reply leaves names empty, so the loops below do nothing and the click is
    // tried instead.
    if (!AtspiBusClient::failed(actions) && !actions.arguments().isEmpty()
        && actions.arguments().constFirst().canConvert<QDBusArgument>()) {
        const QDBusArgument list = actions.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString name, description, binding;
            list.beginStructure();
            // All three strings must be taken out in this order to reach the end of the structure,
            // though only the name is used.
            list >> name >> description >> binding;
            list.endStructure();
            names << name;
        }
        list.endArray();
    }
    // Toolkits differ in case: GTK says "click", Qt "Press".
    const QStringList wanted{QStringLiteral("click"), QStringLiteral("press"), QStringLiteral("activate")};
    // The wanted words are the outer loop, so their order decides, not the element's: with "Press"
    // at 0 and "click" at 1, action 1 is tried first. An action that answers false does not end
    // the search.
    for (const QString &action : wanted)
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).compare(action, Qt::CaseInsensitive) == 0) {
                // DoAction takes the position in the GetActions reply, so names must keep every
                // entry in its place, even one that matches nothing.
                const QVariantList index{int(i)};
                QDBusPendingCall doing = d->bus->call(*accessible, kAction, QString::fromLatin1("DoAction"), index);
                const auto done = AtspiBusClient::value(co_await doing);
                if (done && done->toBool())
                    co_return true;
            }
    // A click at the centre only when that point shows this very element.
    const QVariantList onScreen{QVariant::fromValue(kScreenCoordinates)};
    QDBusPendingCall extents = d->bus->call(*accessible, kComponent, QString::fromLatin1("GetExtents"), onScreen);
    const auto frame = AtspiBusClient::rect(co_await extents);
    if (!frame || frame->width() <= 0 || !d->xtest)
        co_return false;
    const QPoint centre = QRectF(*frame).center().toPoint();
    auto locating = d->accessibleAt(centre);
    const auto there = co_await std::move(locating);
    // Another window on top, or a child element at the centre, gives a different handle, and no
    // click is sent.
    if (!there || *there != *accessible)
        co_return false;
    d->fakeClick(centre);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return true;
}

QCoro::Task<bool> AXDriver::click(QPointF point)
{
    d->ready();
    if (!d->xtest)
        co_return false;
    d->fakeClick(point.toPoint());
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_return true;
}

// Sets or inserts the text over the bus first and falls back on keystrokes. Each route ends by
// reading the element again.
QCoro::Task<bool> AXDriver::type(QList<int> path, QString text, bool replace)
{
    auto finding = d->handleOf(path);
    const std::optional<AtspiRef> accessible = co_await std::move(finding);
    if (!accessible)
        co_return false;
    QDBusPendingCall roleCall = d->bus->call(*accessible, kAccessible, QString::fromLatin1("GetRole"));
    const auto role = AtspiBusClient::value(co_await roleCall);
    // A role that cannot be read is refused just like a password field.
    if (!role || role->toUInt() == ATSPI_ROLE_PASSWORD_TEXT)
        co_return false;
    auto owning = d->bus->processOf(accessible->service);
    const auto pid = co_await std::move(owning);
    // Keys go only to the target's active window and to the element holding the focus.
    if (!pid)
        co_return false;
    auto asking = d->askFront<std::optional<CUApp>>(frontmostOf);
    const std::optional<CUApp> front = co_await std::move(asking);
    if (!front || front->pid != *pid)
        co_return false;
    QDBusPendingCall grabbing = d->bus->call(*accessible, kComponent, QString::fromLatin1("GrabFocus"));
    // The reply is not looked at; the focus state read after the pause decides.
    co_await grabbing;
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    auto checking = d->focused(*accessible);
    if (!co_await std::move(checking))
        co_return false;

    const QStringList pieces = text.split(u'\n', Qt::SkipEmptyParts);
    // The last non-empty line stands for the whole text in the checks: "a\nb\n" gives "b". Text
    // without such a line is used as it is, and an empty one is contained in any value.
    const QString lastPiece = pieces.isEmpty() ? text : pieces.last();
    // Inside a web area the editing calls are skipped and only keys are used.
    if (!d->inWebArea(path)) {
        std::optional<QVariant> done;
        if (replace) {
            const QVariantList contents{text};
            QDBusPendingCall setting = d->bus->call(*accessible, kEditableText, QString::fromLatin1("SetTextContents"), contents);
            done = AtspiBusClient::value(co_await setting);
        } else {
            QDBusPendingCall asking = d->bus->property(*accessible, kText, QString::fromLatin1("CaretOffset"));
            // Without a caret position there is nowhere to insert; done stays empty and the keys
            // take over.
            if (const auto caret = AtspiBusClient::value(co_await asking)) {
                const QVariantList insertion{caret->toInt(), text, int(text.size())};
                QDBusPendingCall inserting = d->bus->call(*accessible, kEditableText, QString::fromLatin1("InsertText"), insertion);
                done = AtspiBusClient::value(co_await inserting);
            }
        }
        // A reply of true is not enough: the value read back must also contain the last line.
        if (done && done->toBool()) {
            auto reading = d->readOne(*accessible);
            const auto value = (co_await std::move(reading)).value;
            if (value && value->contains(lastPiece))
                co_return true;
        }
    }
    if (!d->input || !d->input->isAvailable())
        co_return false;
    if (replace) {
        // Selecting everything makes the typed text take the place of the old content.
        d->input->sendKeyChord(QStringLiteral("ctrl+a"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    }
    // The focus may have moved while waiting.
    auto stillFocused = d->focused(*accessible);
    if (!co_await std::move(stillFocused))
        co_return false;
    d->input->typeText(text);
    co_await QCoro::sleepFor(std::chrono::milliseconds(80));
    auto afterTyping = d->readOne(*accessible);
    const auto value = (co_await std::move(afterTyping)).value;
    // An element whose value cannot be read counts as typed, since the keys have gone out.
    if (!value)
        co_return true;
    co_return value->contains(lastPiece);
}


// Gives the X key name for a key code, or an empty string for one not listed, which key takes as
// nothing to send. The digits do not follow the codes: 22 is "6" and 23 is "5".
QString AXDriver::keysymName(quint16 keyCode)
{
    static const QMap<quint16, QString> names{
        {36, "Return"},  {48, "Tab"},   {49, "space"},  {51, "BackSpace"}, {117, "Delete"}, {53, "Escape"},
        {126, "Up"},     {125, "Down"}, {123, "Left"},  {124, "Right"},    {115, "Home"},   {119, "End"},
        {116, "Prior"},  {121, "Next"}, {122, "F1"},    {120, "F2"},       {99, "F3"},      {118, "F4"},
        {96, "F5"},      {97, "F6"},
        {0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "z"},  {7, "x"},  {8, "c"},
        {9, "v"},  {11, "b"}, {12, "q"}, {13, "w"}, {14, "e"}, {15, "r"}, {16, "y"}, {17, "t"}, {31, "o"},
        {32, "u"}, {34, "i"}, {35, "p"}, {37, "l"}, {38, "j"}, {40, "k"}, {45, "n"}, {46, "m"},
        {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"}, {28, "8"},
        {29, "0"}, {24, "equal"}, {27, "minus"}, {30, "bracketright"}, {33, "bracketleft"}, {41, "semicolon"},
        {43, "comma"}, {44, "slash"}, {47, "period"},
    };
    return names.value(keyCode);
}

QCoro::Task<void> AXDriver::key(quint16 keyCode, quint64 flags)
{
    d->ready();
    const QString name = keysymName(keyCode);
    if (name.isEmpty() || !d->input || !d->input->isAvailable())
        co_return;
    // The user's own modifiers would mix into the combination.
    for (int waited = 0; waited < 400 && d->input->modifiersHeld(); waited += 40)
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
    QStringList chord;
    // Both "cmd" and "ctrl" are Control here; nothing reaches Super.
    if (flags & (0x40000 | 0x100000))
        chord << QStringLiteral("ctrl");
    if (flags & 0x80000)
        chord << QStringLiteral("alt");
    if (flags & 0x20000)
        chord << QStringLiteral("shift");
    // The key comes last, after its modifiers: code 6 with 0x100000 and 0x20000 gives
    // "ctrl+shift+z".
    chord << name;
    if (keyCode == 53)
        d->ownEscapes->posted();
    d->input->sendKeyChord(chord.join(u'+'));
    co_await QCoro::sleepFor(std::chrono::milliseconds(120));
}

// Turns the wheel at the point, or where the pointer already is when none is given.
QCoro::Task<void> AXDriver::scroll(std::optional<QPointF> point, int lines)
{
    d->ready();
    if (!d->xtest)
        co_return;
    if (point)
        XTestFakeMotionEvent(d->display, -1, int(point->x()), int(point->y()), CurrentTime);
    const unsigned button = lines > 0 ? 4 : 5;
    // One press and release is one wheel step, at most 30 a call: -45 gives 30 steps of button 5,
    // and 0 only moves the pointer.
    for (int i = 0; i < std::min(std::abs(lines), 30); ++i) {
        XTestFakeButtonEvent(d->display, button, True, CurrentTime);
        XTestFakeButtonEvent(d->display, button, False, CurrentTime);
    }
    // Xlib buffers requests; without the flush the events could stay unsent during the pause.
    XFlush(d->display);
    co_await QCoro::sleepFor(std::chrono::milliseconds(120));
}
