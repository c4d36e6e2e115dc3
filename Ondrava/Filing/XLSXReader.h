#pragma once

#include "CellTable.h"
#include "ZipArchive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The cell texts of a workbook's first worksheet. Cell texts only: no styles, number formats or
// formulas, so a date cell reads as its serial day number.
namespace XLSXReader {

// Column XFD, the last one a workbook can have; cells beyond it are dropped.
constexpr int maxColumns = 16'384;
constexpr qsizetype maxRows = 1'048'576;
// A sheet with more cells than this (counting the gaps filled in) is refused as corrupt.
constexpr qint64 maxCells = 5'000'000;
// The text of all cells together, in UTF-16 units, each cell counted where it is used: past it
// the sheet is refused as too large. One long shared string used by thousands of cells is small
// in the file, but every reader after this one pays for each use.
constexpr qint64 maxTextUnits = 32LL * 1024 * 1024;

std::optional<CellTable> rows(const QByteArray &workbook, ZipArchive::Failure *failure = nullptr);
// The same rows, each handed to `sink` as it is read; true when the sheet was read to its end
// or `sink` stopped it, false with `failure` otherwise.
bool readRows(const QByteArray &workbook, const RowSink &sink, ZipArchive::Failure *failure = nullptr);
// The package path of the first worksheet; none when reading the workbook parts fails.
std::optional<QString> firstSheetPath(const ZipArchive &archive, ZipArchive::Failure *failure = nullptr);
// Malformed XML gives the rows completed before the error.
std::optional<CellTable> parseSheet(const QByteArray &xml, const QStringList &shared,
                                    ZipArchive::Failure *failure = nullptr);
bool readSheet(const QByteArray &xml, const QStringList &shared, const RowSink &sink,
               ZipArchive::Failure *failure = nullptr);
QStringList sharedStrings(const QByteArray &xml);
// None, with `tooLarge`, past `maxCells` strings.
std::optional<QStringList> sharedStrings(const QByteArray &xml, ZipArchive::Failure *failure);
// "B3" gives 1, "AA10" 26; none without a leading letter or past `maxColumns`.
std::optional<int> columnIndex(const QString &reference);

} // namespace XLSXReader
