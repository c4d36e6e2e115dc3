/*
 * Reads and writes a message's images as one ordered list, and looks up conversations for listing.
 */
#include "TurnRecords.h"

QStringList messageImages(const StoredMessage &message)
{
    QStringList names;
    // Names starting with "sha256:" are references, not usable images, and are skipped in both
    // fields.
    if (message.imagePath && !message.imagePath->startsWith(u"sha256:"))
        names << *message.imagePath;
    for (const QString &name : message.extraImages) {
        if (!name.startsWith(u"sha256:"))
            names << name;
    }
    return names;
}

void setMessageImages(StoredMessage &message, const QStringList &names)
{
    // Replaces both fields: a, b, c become imagePath a and extras b, c; an empty list clears both.
    message.imagePath = names.isEmpty() ? std::nullopt : std::optional<QString>(names.first());
    message.extraImages = names.mid(1);
}

QList<qint64> conversationsByUpdate(DataStore &store)
{
    QList<qint64> ids;
    for (const auto &c : store.all<Conversation>({}, {Conversation::q(Conversation::f_updatedAt).descending()}))
        ids << c->id();
    return ids;
}

std::optional<QString> conversationTitle(DataStore &store, qint64 id)
{
    if (const auto c = store.conversation(id))
        return c->title();
    // None means there is no such conversation, which differs from an empty title.
    return std::nullopt;
}
