/*
 * Holds the fixed table of memory category keys with their source labels and translates the labels
 * on request. all() is the one list behind label(), which looks a key up in it, and options(),
 * which keeps its order.
 */
#include "MemoryCategories.h"

#include "AppLanguage.h"

#include <QVariantMap>

namespace MemoryCategories {

namespace {

// A category names one kind of memory ("Goal"), where the same words elsewhere name a page.
const char *const kContext = "MemoryCategories";

} // namespace

const QList<Category> &all()
{
    // QT_TRANSLATE_NOOP only marks the text for extraction and leaves it as written; translating
    // waits for label() and options(), so this list can be built once. The context given here must
    // match kContext for the lookup to find the entry.
    static const QList<Category> categories{
        {"preference", QT_TRANSLATE_NOOP("MemoryCategories", "偏好")},
        {"fact", QT_TRANSLATE_NOOP("MemoryCategories", "事实")},
        {"health", QT_TRANSLATE_NOOP("MemoryCategories", "健康")},
        {"finance", QT_TRANSLATE_NOOP("MemoryCategories", "财务")},
        {"relation", QT_TRANSLATE_NOOP("MemoryCategories", "关系")},
        {"goal", QT_TRANSLATE_NOOP("MemoryCategories", "目标")},
        {"other", QT_TRANSLATE_NOOP("MemoryCategories", "其他")}};
    return categories;
}

QString label(const QString &key)
{
    for (const Category &category : all()) {
        if (key == QLatin1String(category.key))
            return localizedText(QString::fromUtf8(category.label), kContext);
    }
    return key;
}

QVariantList options()
{
    QVariantList list;
    for (const Category &category : all())
        list << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(category.key)},
                            {QStringLiteral("label"), localizedText(QString::fromUtf8(category.label), kContext)}};
    return list;
}

} // namespace MemoryCategories
