#include "MemoryCategories.h"

#include "AppLanguage.h"

#include <QVariantMap>

namespace MemoryCategories {

const QList<Category> &all()
{
    static const QList<Category> categories{
        {"preference", QT_TRANSLATE_NOOP("Ondrava", "偏好")}, {"fact", QT_TRANSLATE_NOOP("Ondrava", "事实")},
        {"health", QT_TRANSLATE_NOOP("Ondrava", "健康")},     {"finance", QT_TRANSLATE_NOOP("Ondrava", "财务")},
        {"relation", QT_TRANSLATE_NOOP("Ondrava", "关系")},   {"goal", QT_TRANSLATE_NOOP("Ondrava", "目标")},
        {"other", QT_TRANSLATE_NOOP("Ondrava", "其他")}};
    return categories;
}

QString label(const QString &key)
{
    for (const Category &category : all()) {
        if (key == QLatin1String(category.key))
            return localizedText(QString::fromUtf8(category.label));
    }
    return key;
}

QVariantList options()
{
    QVariantList list;
    for (const Category &category : all())
        list << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(category.key)},
                            {QStringLiteral("label"), localizedText(QString::fromUtf8(category.label))}};
    return list;
}

} // namespace MemoryCategories
