#pragma once

#include <QList>
#include <QStringList>

#include <functional>

// Rows of cell texts: what the CSV splitter and the workbook reader give the statement parser.
using CellTable = QList<QStringList>;

// Takes the readers' rows one at a time, with the share of the input read so far (0 to 1);
// returning false stops the reading. A statement is parsed as it is read, so that no reader
// holds a large file's whole table of cells.
using RowSink = std::function<bool(const QStringList &row, double done)>;
