// Lists every text (context and source) that two English translation files, or two entries of
// one, translate differently. The program loads every role's English file into one translator,
// so which of two such translations shows depends on the order the files load in. Lists too
// every text that reads the same in two places but for the capitals of its later words
// ("Clipboard History" and "Clipboard history"): one thing has one name. A first letter may
// differ, as a word does at the start of a sentence and inside one.
// Usage: EnglishAgreementCheck <sources folder>

#include "TranslationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// What a translation shows: its text, or for a count text each of its forms.
QString shown(const TranslationMessage &m)
{
    return m.numerus ? u'[' + m.forms.join(QStringLiteral("] [")) + u']' : u'"' + m.translation + u'"';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        out() << "usage: EnglishAgreementCheck <sources folder>" << Qt::endl;
        return 2;
    }
    const QDir sources(args.at(1));
    QStringList paths;
    QDirIterator found(sources.absolutePath(), {QStringLiteral("*_en.ts")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        paths << found.next();
    if (paths.isEmpty()) {
        out() << "no *_en.ts under " << sources.absolutePath() << Qt::endl;
        return 1;
    }
    std::sort(paths.begin(), paths.end());

    // (context, source) → what each translation shows → the files that show it.
    QMap<QPair<QString, QString>, QMap<QString, QStringList>> english;
    // source → a translation in lower case → how it is written → the files that write it so.
    QMap<QString, QMap<QString, QMap<QString, QStringList>>> writings;
    for (const QString &path : std::as_const(paths)) {
        bool ok = true;
        QString error;
        const QList<TranslationMessage> messages = readTranslationFile(path, &ok, &error);
        if (!ok) {
            out() << path << ": " << error << Qt::endl;
            return 1;
        }
        for (const TranslationMessage &m : messages) {
            if (!m.translated)
                continue; // an unfinished translation is not loaded
            english[{m.context, m.source}][shown(m)] << sources.relativeFilePath(path);
            if (!m.numerus)
                writings[m.source][m.translation.toLower()][m.translation] << sources.relativeFilePath(path);
        }
    }

    int disagreeing = 0;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (it->size() < 2)
            continue;
        ++disagreeing;
        QStringList variants;
        for (auto v = it->cbegin(); v != it->cend(); ++v)
            variants << v.key() + QStringLiteral(" (") + v->join(QStringLiteral(", ")) + u')';
        out() << "Two English texts: " << it.key().first << " \"" << it.key().second << "\": "
              << variants.join(QStringLiteral(" / ")) << Qt::endl;
    }
    int recased = 0;
    for (auto source = writings.cbegin(); source != writings.cend(); ++source) {
        for (const auto &written : *source) {
            QSet<QString> tails;
            for (auto v = written.cbegin(); v != written.cend(); ++v)
                tails.insert(v.key().mid(1));
            if (tails.size() < 2)
                continue;
            ++recased;
            QStringList variants;
            for (auto v = written.cbegin(); v != written.cend(); ++v) {
                QStringList files = v.value();
                files.removeDuplicates();
                variants << u'"' + v.key() + QStringLiteral("\" (") + files.join(QStringLiteral(", ")) + u')';
            }
            out() << "Two capitalisations: \"" << source.key() << "\": " << variants.join(QStringLiteral(" / ")) << Qt::endl;
        }
    }
    if (disagreeing > 0)
        out() << "Texts with more than one English translation: " << disagreeing << Qt::endl;
    if (recased > 0)
        out() << "Texts written in more than one capitalisation: " << recased << Qt::endl;
    if (disagreeing > 0 || recased > 0)
        return 1;
    out() << "Every text has one English translation (" << english.size() << " texts, " << paths.size()
          << " English files)" << Qt::endl;
    return 0;
}
