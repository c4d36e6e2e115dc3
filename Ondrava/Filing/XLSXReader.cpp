#include "XLSXReader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace XLSXReader {

namespace {

const QString kWorkbook = QStringLiteral("xl/workbook.xml");
const QString kRelationships = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString kSharedStrings = QStringLiteral("xl/sharedStrings.xml");
const QString kDefaultSheet = QStringLiteral("xl/worksheets/sheet1.xml");

void fail(ZipArchive::Failure *out, ZipArchive::Failure failure)
{
    if (out)
        *out = failure;
}

// A cell's shared-string index: an optional sign and decimal digits only (a final line feed
// allowed, as "$" allows it). Checked by hand: a pattern match per cell was a noticeable share
// of a large workbook's read.
std::optional<qsizetype> sharedIndex(const QString &value)
{
    QStringView digits(value);
    if (digits.endsWith(u'\n'))
        digits.chop(1);
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qlonglong index = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return qsizetype(index);
}

} // namespace

std::optional<int> columnIndex(const QString &reference)
{
    const QString upper = reference.toUpper();
    qint64 number = 0;
    int letters = 0;
    for (const QChar c : upper) {
        if (c < u'A' || c > u'Z')
            break;
        number = number * 26 + (c.unicode() - u'A' + 1);
        ++letters;
        // Past XFD already: stop before the number can grow without bound.
        if (number > maxColumns)
            return std::nullopt;
    }
    if (letters == 0)
        return std::nullopt;
    return int(number - 1);
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    bool inSI = false;
    bool collecting = false;
    QString buf;
    QString si;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = reader.qualifiedName();
            if (name == u"si") {
                inSI = true;
                si.clear();
            } else if (name == u"t") {
                collecting = true;
                buf.clear();
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (collecting)
                buf += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = reader.qualifiedName();
            if (name == u"t") {
                collecting = false;
                if (inSI)
                    si += buf;
            } else if (name == u"si") {
                inSI = false;
                strings << si;
            }
        }
    }
    return strings;
}

std::optional<CellTable> parseSheet(const QByteArray &xml, const QStringList &shared, ZipArchive::Failure *failure)
{
    CellTable rows;
    QStringList row;
    qint64 cells = 0;
    bool inCell = false;
    bool collecting = false;
    QString buf;
    QString cellType;
    std::optional<int> cellCol;
    bool cellColInvalid = false;
    QString cellValue;

    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = reader.qualifiedName();
            if (name == u"row") {
                row.clear();
            } else if (name == u"c") {
                inCell = true;
                const auto attributes = reader.attributes();
                cellType = attributes.hasAttribute(QStringLiteral("t")) ? attributes.value(QStringLiteral("t")).toString()
                                                                         : QStringLiteral("n");
                cellCol.reset();
                cellColInvalid = false;
                if (attributes.hasAttribute(QStringLiteral("r"))) {
                    const QString reference = attributes.value(QStringLiteral("r")).toString();
                    cellCol = columnIndex(reference);
                    // Letters naming a column past XFD: the cell is dropped.
                    cellColInvalid = !cellCol && !reference.isEmpty() && reference.at(0).isLetter()
                                     && reference.at(0).unicode() < 128;
                }
                cellValue.clear();
            } else if (name == u"t" || name == u"v") {
                collecting = true;
                buf.clear();
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (collecting)
                buf += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = reader.qualifiedName();
            if (name == u"t" || name == u"v") {
                collecting = false;
                if (inCell)
                    cellValue += buf;
            } else if (name == u"c") {
                inCell = false;
                QString value;
                if (cellType == u"s") {
                    const auto index = sharedIndex(cellValue);
                    if (index && *index >= 0 && *index < shared.size())
                        value = shared.at(*index);
                } else {
                    value = cellValue;
                }
                const qsizetype column = cellCol ? *cellCol : row.size();
                if (cellColInvalid || column >= maxColumns)
                    continue;
                if (column >= row.size()) {
                    cells += column + 1 - row.size();
                    if (cells > maxCells) {
                        fail(failure, ZipArchive::Failure::corrupt);
                        return std::nullopt;
                    }
                    while (row.size() <= column)
                        row.append(QString());
                }
                row[column] = value.trimmed();
            } else if (name == u"row") {
                if (rows.size() >= maxRows) {
                    fail(failure, ZipArchive::Failure::corrupt);
                    return std::nullopt;
                }
                rows.append(row);
                row.clear();
            }
        }
    }
    return rows;
}

std::optional<QString> firstSheetPath(const ZipArchive &archive, ZipArchive::Failure *failure)
{
    const ZipArchive::Entry *workbook = archive.entry(kWorkbook);
    const ZipArchive::Entry *relationships = archive.entry(kRelationships);
    if (!workbook || !relationships)
        return kDefaultSheet;
    const auto workbookBytes = archive.extract(*workbook, std::nullopt, failure);
    if (!workbookBytes)
        return std::nullopt;
    const auto relationshipBytes = archive.extract(*relationships, std::nullopt, failure);
    if (!relationshipBytes)
        return std::nullopt;
    const QString workbookText = QString::fromUtf8(*workbookBytes);
    const QString relationshipText = QString::fromUtf8(*relationshipBytes);

    static const QRegularExpression sheetTag(QStringLiteral("<sheet\\b[^>]*>"));
    static const QRegularExpression relationId(QStringLiteral("r:id=\"([^\"]+)\""));
    static const QRegularExpression relationshipTag(QStringLiteral("<Relationship\\b[^>]*>"));
    static const QRegularExpression target(QStringLiteral("Target=\"([^\"]+)\""));

    const auto sheet = sheetTag.match(workbookText);
    if (!sheet.hasMatch())
        return kDefaultSheet;
    const auto id = relationId.match(sheet.captured(0));
    if (!id.hasMatch())
        return kDefaultSheet;
    const QString idText = QStringLiteral("Id=\"%1\"").arg(id.captured(1));
    auto tags = relationshipTag.globalMatch(relationshipText);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        if (!tag.contains(idText))
            continue;
        const auto found = target.match(tag);
        if (!found.hasMatch())
            continue;
        const QString path = found.captured(1);
        return path.startsWith(u'/') ? path.mid(1) : QStringLiteral("xl/") + path;
    }
    return kDefaultSheet;
}

std::optional<CellTable> rows(const QByteArray &workbook, ZipArchive::Failure *failure)
{
    const auto archive = ZipArchive::open(workbook, failure);
    if (!archive)
        return std::nullopt;
    QStringList shared;
    if (const ZipArchive::Entry *entry = archive->entry(kSharedStrings)) {
        const auto bytes = archive->extract(*entry, std::nullopt, failure);
        if (!bytes)
            return std::nullopt;
        shared = sharedStrings(*bytes);
    }
    const auto path = firstSheetPath(*archive, failure);
    if (!path)
        return std::nullopt;
    const ZipArchive::Entry *sheet = archive->entry(*path);
    if (!sheet) {
        fail(failure, ZipArchive::Failure::corrupt);
        return std::nullopt;
    }
    const auto bytes = archive->extract(*sheet, std::nullopt, failure);
    if (!bytes)
        return std::nullopt;
    return parseSheet(*bytes, shared, failure);
}

} // namespace XLSXReader
