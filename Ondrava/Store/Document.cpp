/*
 * Builds a document record and converts between its stored fields and the forms callers use. Day
 * numbers become Day values on reading, and the image list is split over imagePath and extraImages
 * on writing and joined again on reading.
 */
#include "Document.h"

#include "Uid.h"

namespace {

// An empty optional becomes an invalid QVariant, the same value the field table gives as the
// default of optional fields.
QVariant optionalValue(const auto &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

std::optional<Day> documentDay(const std::optional<qint64> &dayNumber)
{
    if (!dayNumber)
        return std::nullopt;
    return Day::fromDayNumber(*dayNumber);
}

} // namespace

Document::Document(qint64 id, const QString &type, const QString &name, const QString &number, const QString &holder,
                   std::optional<qint64> issuedAt, std::optional<qint64> expiry, const QString &note,
                   const std::optional<QString> &imagePath, const QDateTime &createdAt, const QDateTime &updatedAt,
                   std::optional<qint64> personId)
{
    initialiseDefaults();
    // Follows the defaults so that the new uid is what remains; extraImages has no parameter and
    // keeps its default.
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_type, type);
    initField(f_name, name);
    initField(f_number, number);
    initField(f_holder, holder);
    initField(f_issuedAt, optionalValue(issuedAt));
    initField(f_expiry, optionalValue(expiry));
    initField(f_note, note);
    initField(f_imagePath, optionalValue(imagePath));
    initField(f_createdAt, createdAt);
    initField(f_updatedAt, updatedAt);
    initField(f_personId, optionalValue(personId));
}

std::optional<Day> Document::issuedDay() const
{
    return documentDay(issuedAt());
}

std::optional<Day> Document::expiryDay() const
{
    return documentDay(expiry());
}

QStringList Document::imageNames() const
{
    QStringList names;
    if (const auto first = imagePath())
        names << *first;
    names << extraImages();
    // Entries starting with "sha256:" are left out, so the result can be shorter than the stored
    // list, or empty.
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("sha256:")); });
    return names;
}

void Document::setImages(const QStringList &names)
{
    // Both fields are replaced: {"a", "b", "c"} stores "a" in imagePath and the other two in
    // extraImages, and an empty list clears both.
    setImagePath(names.isEmpty() ? std::nullopt : std::optional<QString>(names.first()));
    setExtraImages(names.mid(1));
}
