// Lists every interface text of the sources that no English translation file translates.
// Usage: EnglishTextsCheck <lupdate> <sources folder>
// The English files are every "*_en.ts" under the sources folder: a role's file may hold
// texts of another role's files, so a text counts as translated wherever its English is.

#include "TranslationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <utility>

namespace {

// CTest reads this line as "skipped".
constexpr const char kSkipped[] = "lupdate is not installed";

using Message = TranslationMessage;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Reads a .ts file; its locations are resolved from the file's folder, where lupdate writes
// them relative to its output.
QList<Message> readMessages(const QString &path, bool *ok)
{
    QString error;
    QList<Message> messages = readTranslationFile(path, ok, &error);
    if (!*ok)
        out() << path << ": " << error << Qt::endl;
    return messages;
}

// C++ files often translate through a small helper of their own, `QString text(const char *)`
// forwarding to QCoreApplication::translate with a fixed context, or to localizedText (a
// `const QString &` key too, maybe only for some languages), which
// uses the program's shared "Ondrava" context, as localizedCount and localizedFormat do. lupdate
// sees none of these calls, or, for a helper named tr, files them under the enclosing class
// (and drops them outside one). These are their calls with literal texts, under the context
// they really use.
struct HelperTexts
{
    QList<Message> messages;
    QSet<QString> trFiles; // files whose helper is named tr: lupdate's contexts there are wrong
};

QString unescaped(const QString &literals)
{
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (auto it = piece.globalMatch(literals); it.hasNext();) {
        const QString raw = it.next().captured(1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) != u'\\' || i + 1 == raw.size()) {
                text += raw.at(i);
                continue;
            }
            const QChar next = raw.at(++i);
            text += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        }
    }
    return text;
}

// Every call of `name` in `code` whose first argument is a literal text ("…", u"…"_qs or
// QStringLiteral("…")).
void addCalls(HelperTexts &found, const QString &path, const QString &code, const QString &name,
              const QString &context)
{
    const QRegularExpression call(
        u"(?<![\\w.>:])"_qs + name +
        uR"re(\s*\(\s*(?:QStringLiteral\s*\(\s*|u(?="))?((?:"(?:[^"\\]|\\.)*"\s*)+)(?:_qs)?\s*\)?\s*[,)])re"_qs);
    for (auto calls = call.globalMatch(code); calls.hasNext();) {
        const auto c = calls.next();
        const int line = int(code.left(c.capturedStart()).count(u'\n')) + 1;
        Message message;
        message.context = context;
        message.source = unescaped(c.captured(1));
        message.where = path + u':' + QString::number(line);
        found.messages << message;
    }
}

HelperTexts helperTexts(const QString &sources)
{
    static const QRegularExpression helper(QStringLiteral(
        R"re(QString\s+(\w+)\s*\(\s*const\s+(?:char\s*\*|QString\s*&)\s*(\w+)[^)]*\)\s*\{\s*return\s+)re"
        R"re((?:QCoreApplication::translate\s*\(\s*"([^"]+)"\s*,\s*\2\b|)re"
        R"re([^;{}]*?localizedText\s*\(\s*(?:QString::fromUtf8\s*\(\s*)?\2\b))re"));
    HelperTexts found;
    QDirIterator files(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        for (auto helpers = helper.globalMatch(code); helpers.hasNext();) {
            const auto definition = helpers.next();
            const QString name = definition.captured(1);
            const QString context =
                definition.captured(3).isEmpty() ? QStringLiteral("Ondrava") : definition.captured(3);
            if (name == u"tr")
                found.trFiles.insert(path);
            addCalls(found, path, code, name, context);
        }
        for (const char *shared : {"localizedText", "localizedCount", "localizedFormat"})
            addCalls(found, path, code, QString::fromLatin1(shared), QStringLiteral("Ondrava"));
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        out() << "usage: EnglishTextsCheck <lupdate> <sources folder>" << Qt::endl;
        return 2;
    }
    const QString lupdate = args.at(1);
    const QString sources = QDir(args.at(2)).absolutePath();
    if (lupdate.isEmpty() || !QFileInfo(lupdate).isExecutable()) {
        out() << kSkipped << " (looked for \"" << lupdate
              << "\"); install Qt's linguist tools to check the English texts" << Qt::endl;
        return 0;
    }

    QTemporaryDir scratch;
    const QString extracted = scratch.filePath(QStringLiteral("extracted.ts"));
    QProcess run; // its warnings (classes without Q_OBJECT and the like) show only when it fails
    run.start(lupdate, {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                        QStringLiteral("absolute"), sources, QStringLiteral("-ts"), extracted});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        out() << "lupdate failed: " << run.errorString() << Qt::endl
              << QString::fromLocal8Bit(run.readAllStandardError()) << Qt::endl;
        return 1;
    }
    bool ok = true;
    QList<Message> used = readMessages(extracted, &ok);
    if (!ok || used.isEmpty()) {
        out() << "lupdate found no interface texts in " << sources << Qt::endl;
        return 1;
    }
    const HelperTexts helpers = helperTexts(sources);
    QSet<QPair<QString, QString>> byHelper;
    for (const Message &m : helpers.messages)
        byHelper.insert({m.where.section(u':', 0, -2), m.source});
    // lupdate's reading of a tr helper's calls gives way to the helper's own context.
    used.removeIf([&](const Message &m) {
        const QString file = m.where.section(u':', 0, -2);
        return helpers.trFiles.contains(file) && byHelper.contains({file, m.source});
    });
    used << helpers.messages;

    QSet<QPair<QString, QString>> english;
    int files = 0;
    QDirIterator found(sources, {QStringLiteral("*_en.ts")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        ++files;
        bool read = true;
        for (const Message &m : readMessages(path, &read)) {
            if (m.translated)
                english.insert({m.context, m.source});
        }
        if (!read)
            return 1;
    }
    if (files == 0) {
        out() << "no *_en.ts under " << sources << Qt::endl;
        return 1;
    }

    int missing = 0;
    for (const Message &m : std::as_const(used)) {
        if (english.contains({m.context, m.source}))
            continue;
        ++missing;
        out() << "No English: " << m.context << " \"" << m.source << "\" ("
              << QDir(sources).relativeFilePath(m.where) << ")" << Qt::endl;
    }
    if (missing > 0) {
        out() << "Interface texts without English: " << missing << Qt::endl;
        return 1;
    }
    out() << "Every interface text has English (" << used.size() << " texts, " << files << " English files)"
          << Qt::endl;
    return 0;
}
