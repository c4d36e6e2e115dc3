/*
 * Translates the stored texts of a message row to enums and back, and works out how a reply ended.
 * A text's index in its table equals the value of its enum constant, which lets lookUp() and
 * valueOf() serve every enum here. A reply's ending comes from the ending field when that is set,
 * otherwise from a marker at the end of the content.
 */
#include "StoredMessage.h"

#include <iterator>

namespace {

template <typename Enum, std::size_t N>
Enum lookUp(QStringView stored, const QStringView (&names)[N], Enum other)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (stored == names[i])
            return Enum(i);
    }
    return other;
}

template <typename Enum, std::size_t N>
QString valueOf(Enum value, const QStringView (&names)[N])
{
    const auto i = std::size_t(value);
    // `other` equals the table's size, so it gives an empty text here instead of an index past the
    // array.
    return i < N ? names[i].toString() : QString();
}

// In the order of the enums.
constexpr QStringView kRoles[] = {u"user", u"assistant", u"tool", u"card", u"event", u"intent"};
// Position counts, not spelling: "auto" at index 2 is ToolStatus::automatic.
constexpr QStringView kStatuses[] = {u"pending", u"approved", u"auto", u"rejected", u"denied", u"failed"};
constexpr QStringView kErrorKinds[] = {u"noKey",    u"noModel", u"auth",
                                       u"rateLimit", u"badRequest", u"server",
                                       u"network",  u"unsupportedImage", u"timedOut",
                                       u"backgroundInterrupted", u"webPage", u"nothingListening", u"keyringLocked",
                                       u"cutOff", u"notStored", u"noConsent", u"tooManyActions",
                                       u"stoppedUnanswered", u"failure"};

// The empty text holds index 0 for `whole`, so that "stopped" and "interrupted" line up with 1 and
// 2.
constexpr QStringView kEndings[] = {u"", u"stopped", u"interrupted"};

// These stop the build when a constant is added before `other` without its text, but they cannot
// notice two entries in the wrong order.
static_assert(std::size(kRoles) == std::size_t(MessageRole::other));
static_assert(std::size(kEndings) == std::size_t(ReplyEnding::other));
static_assert(std::size(kStatuses) == std::size_t(ToolStatus::other));
static_assert(std::size(kErrorKinds) == std::size_t(MessageErrorKind::other));

} // namespace

MessageRole messageRoleOf(QStringView stored)
{
    return lookUp(stored, kRoles, MessageRole::other);
}

QString storedValue(MessageRole role)
{
    return valueOf(role, kRoles);
}

ToolStatus toolStatusOf(QStringView stored)
{
    return lookUp(stored, kStatuses, ToolStatus::other);
}

QString storedValue(ToolStatus status)
{
    return valueOf(status, kStatuses);
}

MessageErrorKind messageErrorKindOf(QStringView stored)
{
    return lookUp(stored, kErrorKinds, MessageErrorKind::other);
}

QString storedValue(MessageErrorKind kind)
{
    return valueOf(kind, kErrorKinds);
}

ReplyEnding StoredMessage::replyEnding() const
{
    // A stored ending wins, so the content is not searched for markers.
    if (ending)
        return ending->isEmpty() ? ReplyEnding::whole : lookUp(*ending, kEndings, ReplyEnding::other);
    if (content.endsWith(kStoppedMarker))
        return ReplyEnding::stopped;
    if (content.endsWith(kInterruptedMarker))
        return ReplyEnding::interrupted;
    return ReplyEnding::whole;
}

// The text is stripped before the ending is set, because replyText() returns the content unchanged
// once an ending is present.
void StoredMessage::setEnding(ReplyEnding value)
{
    // A marker of an earlier build goes with it: the text keeps only what the reply said.
    content = replyText();
    ending = value == ReplyEnding::whole ? std::nullopt : std::optional<QString>(valueOf(value, kEndings));
}

QString StoredMessage::replyText() const
{
    if (ending)
        return content;
    for (const QString *marker : {&kStoppedMarker, &kInterruptedMarker}) {
        // "Hi" followed by the seven-character stopped marker has 9 characters, so the first 2 are
        // kept.
        if (content.endsWith(*marker))
            return content.left(content.size() - marker->size());
    }
    return content;
}
