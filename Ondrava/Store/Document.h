#pragma once

#include "Day.h"
#include "PersistentRecord.h"

#define DOCUMENT_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, type, setType, Text, QString(), None) \
    F(QString, name, setName, Text, QString(), None) \
    F(QString, number, setNumber, Text, QString(), None) \
    F(QString, holder, setHolder, Text, QString(), None) \
    F(std::optional<qint64>, issuedAt, setIssuedAt, OptionalInteger, QVariant(), None) \
    F(std::optional<qint64>, expiry, setExpiry, OptionalInteger, QVariant(), Indexed) \
    F(QString, note, setNote, Text, QString(), None) \
    F(std::optional<QString>, imagePath, setImagePath, OptionalText, QVariant(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), None) \
    F(std::optional<qint64>, personId, setPersonId, OptionalInteger, QVariant(), Indexed) \
    F(QStringList, extraImages, setExtraImages, TextList, QStringList(), None)

// An identity paper or other document of the user or of a person of the user's circle.
// `issuedAt` and `expiry` are day numbers; `personId` is the owning Person's id.
class Document final : public PersistentRecord
{
    // An owner's documents of one type in number order, as the vault's first page takes them.
    ONDRAVA_RECORD_INDEXED(Document, DOCUMENT_FIELDS,
                           QStringList{QStringLiteral("personId"), QStringLiteral("type"), QStringLiteral("id")})
public:
    Document(qint64 id, const QString &type, const QString &name, const QString &number, const QString &holder,
             std::optional<qint64> issuedAt, std::optional<qint64> expiry, const QString &note,
             const std::optional<QString> &imagePath, const QDateTime &createdAt, const QDateTime &updatedAt,
             std::optional<qint64> personId);

    std::optional<Day> issuedDay() const;
    std::optional<Day> expiryDay() const;
    // The first image and the further ones, less those whose file is not yet on this device.
    QStringList imageNames() const;
    void setImages(const QStringList &names);
};
