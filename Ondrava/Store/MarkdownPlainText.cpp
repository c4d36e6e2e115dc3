#include "MarkdownPlainText.h"

#include "InlineMarkdown.h"

#include <QStringList>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedLine(const QString &line)
{
    qsizetype start = 0, end = line.size();
    while (start < end && isBlank(line[start]))
        ++start;
    while (end > start && isBlank(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

qsizetype runOf(const QString &text, QChar c)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == c)
        ++n;
    return n;
}

bool isRule(const QString &t)
{
    if (t.isEmpty() || (t[0] != u'-' && t[0] != u'*' && t[0] != u'_'))
        return false;
    int marks = 0;
    for (QChar c : t) {
        if (c == t[0])
            ++marks;
        else if (c != u' ')
            return false;
    }
    return marks >= 3;
}

bool isDelimiterRow(const QString &t)
{
    return t.contains(u'-') && (t.contains(u'|') || t.contains(u':'))
        && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'|' || c == u':' || c == u'-' || c == u' '; });
}

QStringList cells(QString row)
{
    if (row.startsWith(u'|'))
        row.remove(0, 1);
    if (row.endsWith(u'|') && !row.endsWith(QLatin1String("\\|")))
        row.chop(1);
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row[i] == u'\\' && i + 1 < row.size() && row[i + 1] == u'|') {
            current += u'|';
            ++i;
        } else if (row[i] == u'|') {
            out << trimmedLine(current);
            current.clear();
        } else {
            current += row[i];
        }
    }
    out << trimmedLine(current);
    return out;
}

// The marks that open a line: quotes, a heading, a list item.
QString blockText(const QString &line)
{
    QString t = trimmedLine(line);
    while (t.startsWith(u'>'))
        t = trimmedLine(t.mid(1));
    const qsizetype hashes = runOf(t, u'#');
    if (hashes >= 1 && hashes <= 6 && (t.size() == hashes || t[hashes] == u' ')) {
        t = trimmedLine(t.mid(hashes));
        qsizetype end = t.size();
        while (end > 0 && t[end - 1] == u'#')
            --end;
        if (end < t.size() && (end == 0 || t[end - 1] == u' '))
            t = trimmedLine(t.left(end));
        return InlineMarkdown::plain(t);
    }
    QString marker;
    qsizetype rest = -1;
    if (t.size() >= 2 && (t[0] == u'-' || t[0] == u'*' || t[0] == u'+') && t[1] == u' ') {
        marker = QStringLiteral("• ");
        rest = 2;
    } else {
        const qsizetype digits = std::find_if(t.begin(), t.end(), [](QChar c) { return !c.isDigit(); }) - t.begin();
        if (digits >= 1 && digits <= 9 && digits + 1 < t.size() && (t[digits] == u'.' || t[digits] == u')')
            && t[digits + 1] == u' ') {
            marker = t.left(digits + 1) + u' ';
            rest = digits + 2;
        }
    }
    if (rest < 0)
        return InlineMarkdown::plain(t);
    QString item = trimmedLine(t.mid(rest));
    if (item.startsWith(QLatin1String("[ ] ")) || item == QLatin1String("[ ]")) {
        marker = QStringLiteral("☐ ");
        item = item.mid(4);
    } else if (item.startsWith(QLatin1String("[x] "), Qt::CaseInsensitive) || item.compare(QLatin1String("[x]"), Qt::CaseInsensitive) == 0) {
        marker = QStringLiteral("☑ ");
        item = item.mid(4);
    }
    const qsizetype indent = runOf(line, u' ');
    return QString(indent, u' ') + marker + InlineMarkdown::plain(item);
}

} // namespace

QString markdownPlainText(const QString &markdown)
{
    QString text = markdown;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    QStringList out;
    QChar fenceChar;
    qsizetype fenceLength = 0;
    bool inTable = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString t = trimmedLine(line);
        if (fenceLength > 0) {
            if (runOf(t, fenceChar) >= fenceLength && runOf(t, fenceChar) == t.size()) {
                fenceLength = 0;
                continue;
            }
            out << line;
            continue;
        }
        for (QChar c : {QChar(u'`'), QChar(u'~')}) {
            if (runOf(t, c) >= 3) {
                fenceChar = c;
                fenceLength = runOf(t, c);
            }
        }
        if (fenceLength > 0)
            continue;
        if (t.isEmpty()) {
            inTable = false;
            if (!out.isEmpty() && !out.back().isEmpty())
                out << QString();
            continue;
        }
        const bool header = t.contains(u'|') && i + 1 < lines.size() && isDelimiterRow(trimmedLine(lines[i + 1]));
        if (header || (inTable && t.contains(u'|'))) {
            QStringList row;
            for (const QString &cell : cells(t))
                row << InlineMarkdown::plain(cell);
            out << row.join(u'\t');
            if (header) {
                inTable = true;
                ++i; // the delimiter row
            }
            continue;
        }
        inTable = false;
        if (isRule(t))
            continue;
        out << blockText(line);
    }
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out.join(u'\n').trimmed();
}
