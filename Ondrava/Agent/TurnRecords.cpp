#include "TurnRecords.h"

QStringList StoredMessage::images() const
{
    QStringList names;
    if (imagePath && !imagePath->startsWith(u"sha256:"))
        names << *imagePath;
    for (const QString &name : extraImages) {
        if (!name.startsWith(u"sha256:"))
            names << name;
    }
    return names;
}

void StoredMessage::setImages(const QStringList &names)
{
    imagePath = names.isEmpty() ? std::nullopt : std::optional<QString>(names.first());
    extraImages = names.mid(1);
}
