#include "Markdown.h"

#include "InlineMarkdown.h"

#include <QCache>
#include <QMutex>

namespace MarkdownCache {
namespace {

QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}

// Costs are characters: a few megabytes at most, however long the replies are.
QCache<QString, QString> &inlineStore()
{
    static QCache<QString, QString> store(2 * 1024 * 1024);
    return store;
}

// Longer texts are met while a reply streams, each once: caching them only costs memory.
constexpr qsizetype kLongestCached = 4096;

} // namespace

QString inlineHtml(const QString &text)
{
    if (text.size() > kLongestCached)
        return InlineMarkdown::html(text);
    {
        QMutexLocker locker(&cacheLock());
        if (const QString *hit = inlineStore().object(text))
            return *hit;
    }
    QString html = InlineMarkdown::html(text);
    QMutexLocker locker(&cacheLock());
    inlineStore().insert(text, new QString(html), text.size() + html.size() + 64);
    return html;
}

} // namespace MarkdownCache
