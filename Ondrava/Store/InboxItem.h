#pragma once

#include "PersistentRecord.h"

#include <optional>

#define INBOX_ITEM_FIELDS(F) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, dedupeKey, setDedupeKey, Text, QString(), Unique) \
    F(QString, kind, setKind, Text, QString(), None) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(QString, body, setBody, Text, QString(), None) \
    F(qint64, refId, setRefId, Integer, 0, None) \
    F(QString, prompt, setPrompt, Text, QString(), None) \
    F(bool, read, setRead, Boolean, false, None) \
    F(bool, dismissed, setDismissed, Boolean, false, None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), IndexedThenId)

// One entry of the in-app inbox; stays on this device (no uid). At most one per dedupeKey.
class InboxItem final : public PersistentRecord
{
    ONDRAVA_RECORD(InboxItem, INBOX_ITEM_FIELDS)
public:
    InboxItem(qint64 id, const QString &dedupeKey, const QString &kind, const QString &title, const QString &body,
              qint64 refId, const QString &prompt, bool read, bool dismissed, const QDateTime &createdAt)
    {
        initialiseDefaults();
        initField(f_id, id);
        initField(f_dedupeKey, dedupeKey);
        initField(f_kind, kind);
        initField(f_title, title);
        initField(f_body, body);
        initField(f_refId, refId);
        initField(f_prompt, prompt);
        initField(f_read, read);
        initField(f_dismissed, dismissed);
        initField(f_createdAt, createdAt);
    }

    // An offer to file a new file of the Downloads folder, shown here where no notification
    // service runs: its kind, and the key that carries the file's path.
    static constexpr char filingKind[] = "filing";
    static QString filingKey(const QString &path) { return QStringLiteral("filing:") + path; }
    // The offered file's path; none for every other item.
    std::optional<QString> offeredFile() const
    {
        const QLatin1String prefix("filing:");
        if (kind() != QLatin1String(filingKind) || !dedupeKey().startsWith(prefix))
            return std::nullopt;
        return dedupeKey().mid(prefix.size());
    }
};
