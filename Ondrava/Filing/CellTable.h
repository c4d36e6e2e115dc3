#pragma once

#include <QList>
#include <QStringList>

// Rows of cell texts: what the CSV splitter and the workbook reader give the statement parser.
using CellTable = QList<QStringList>;
