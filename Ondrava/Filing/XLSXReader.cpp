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

void setFailure(ZipArchive::Failure *out, ZipArchive::Failure failure)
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

std::optional<QStringList> sharedStrings(const QByteArray &xml, ZipArchive::Failure *failure)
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
                // More strings than a sheet can have cells: no sheet can use them all.
                if (strings.size() >= maxCells) {
                    setFailure(failure, ZipArchive::Failure::tooLarge);
                    return std::nullopt;
                }
                strings << si;
            }
        }
    }
    return strings;
}

QStringList sharedStrings(const QByteArray &xml)
{
    return sharedStrings(xml, nullptr).value_or(QStringList());
}

bool readSheet(const QByteArray &xml, const QStringList &rawShared, const RowSink &sink, ZipArchive::Failure *failure)
{
    // Trimmed once here, not for every cell that uses them: a cell then shares its string's
    // text instead of copying it.
    QStringList shared;
    shared.reserve(rawShared.size());
    for (const QString &text : rawShared)
        shared.append(text.trimmed());

    QStringList row;
    qsizetype rowCount = 0;
    qint64 cells = 0;
    qint64 textUnits = 0;
    bool inCell = false;
    bool collecting = false;
    QString buf;
    QString cellType;
    // The cell's column from its reference, or -1 (a plain number: the optimised build took an
    // empty optional's value for one read uninitialised).
    int cellCol = -1;
    bool cellColInvalid = false;
    QString cellValue;
    const double size = std::max<double>(1, double(xml.size()));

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
                cellCol = -1;
                cellColInvalid = false;
                if (attributes.hasAttribute(QStringLiteral("r"))) {
                    const QString reference = attributes.value(QStringLiteral("r")).toString();
                    cellCol = columnIndex(reference).value_or(-1);
                    // Letters naming a column past XFD: the cell is dropped.
                    cellColInvalid = cellCol < 0 && !reference.isEmpty() && reference.at(0).isLetter()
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
                    value = cellValue.trimmed();
                }
                const qsizetype column = cellCol >= 0 ? cellCol : row.size();
                if (cellColInvalid || column >= maxColumns)
                    continue;
                if (column >= row.size()) {
                    cells += column + 1 - row.size();
                    if (cells > maxCells) {
                        setFailure(failure, ZipArchive::Failure::corrupt);
                        return false;
                    }
                    while (row.size() <= column)
                        row.append(QString());
                }
                textUnits += value.size();
                if (textUnits > maxTextUnits) {
                    setFailure(failure, ZipArchive::Failure::tooLarge);
                    return false;
                }
                row[column] = value;
            } else if (name == u"row") {
                if (rowCount >= maxRows) {
                    setFailure(failure, ZipArchive::Failure::corrupt);
                    return false;
                }
                ++rowCount;
                if (!sink(row, std::min(1.0, double(reader.characterOffset()) / size)))
                    return true;
                row.clear();
            }
        }
    }
    return true;
}

std::optional<CellTable> parseSheet(const QByteArray &xml, const QStringList &shared, ZipArchive::Failure *failure)
{
    CellTable rows;
    const bool read = readSheet(xml, shared, [&rows](const QStringList &row, double) {
        rows.append(row);
        return true;
    }, failure);
    if (!read)
        return std::nullopt;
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

bool readRows(const QByteArray &workbook, const RowSink &sink, ZipArchive::Failure *failure)
{
    const auto archive = ZipArchive::open(workbook, failure);
    if (!archive)
        return false;
    QStringList shared;
    if (const ZipArchive::Entry *entry = archive->entry(kSharedStrings)) {
        const auto bytes = archive->extract(*entry, std::nullopt, failure);
        if (!bytes)
            return false;
        const auto strings = sharedStrings(*bytes, failure);
        if (!strings)
            return false;
        shared = *strings;
    }
    const auto path = firstSheetPath(*archive, failure);
    if (!path)
        return false;
    const ZipArchive::Entry *sheet = archive->entry(*path);
    if (!sheet) {
        setFailure(failure, ZipArchive::Failure::corrupt);
        return false;
    }
    const auto bytes = archive->extract(*sheet, std::nullopt, failure);
    if (!bytes)
        return false;
    return readSheet(*bytes, shared, sink, failure);
}

std::optional<CellTable> rows(const QByteArray &workbook, ZipArchive::Failure *failure)
{
    CellTable rows;
    const bool read = readRows(workbook, [&rows](const QStringList &row, double) {
        rows.append(row);
        return true;
    }, failure);
    if (!read)
        return std::nullopt;
    return rows;
}

} // namespace XLSXReader
