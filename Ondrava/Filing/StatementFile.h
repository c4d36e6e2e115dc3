#pragma once

#include "CellTable.h"
#include "Day.h"
#include "StatementProgress.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcorotask.h>

class DataStore;

// One usable line of a statement.
struct StatementRow
{
    int id = 0;
    Day day;
    double amount = 0; // yuan; positive spent, negative received
    QString category;
    QString note;
    bool include = true;
    std::optional<QString> skipReason;

    friend bool operator==(const StatementRow &, const StatementRow &) = default;
};

struct StatementImport
{
    enum class Source { alipay, wechat, generic };

    Source source = Source::generic;
    QList<StatementRow> rows; // never empty

    // "支付宝", "微信支付", "账单": the raw values, which are also the display names.
    static QString rawValue(Source source);
    static std::optional<Source> fromRawValue(const QString &raw);

    friend bool operator==(const StatementImport &, const StatementImport &) = default;
};

// An expense the user already has, to mark statement lines as recorded.
struct ExistingExpense
{
    Day day;
    double amount = 0;
    QString note;
};

namespace StatementFile {

enum class Kind { csv, xlsx, zip };

struct Outcome
{
    // `tooLarge`: the file, the statement inside an archive or a workbook's cells pass the
    // limits below. `cancelled`: the user stopped the read.
    enum class Case { statement, needsPassword, wrongPassword, notStatement, unsupported, tooLarge, cancelled };

    Case kind = Case::unsupported;
    StatementImport statement; // only for `statement`

    static Outcome of(Case kind) { return Outcome{kind, {}}; }
    static Outcome of(const StatementImport &statement) { return Outcome{Case::statement, statement}; }
    friend bool operator==(const Outcome &a, const Outcome &b)
    {
        return a.kind == b.kind && (a.kind != Case::statement || a.statement == b.statement);
    }
};

// Statement files larger than this are refused before they are read, and so is a statement
// that inflates past it from an archive.
constexpr qint64 maxFileSize = 64LL * 1024 * 1024;
// Amounts at or beyond this (in yuan) are no number.
constexpr double maxAmount = 1e12;

// "csv", "xlsx", "zip"
const QSet<QString> &extensions();
// MIME types offered when the user picks a statement file, in order.
const QStringList &contentTypes();

CellTable splitCSV(const QString &text);
// The rows one at a time; false when `sink` stopped the split. Cells past column 16,384 (the
// last one a workbook can have) are dropped, so one long line cannot make a row of millions.
bool splitCSV(QStringView text, const RowSink &sink);
std::optional<StatementImport> parse(const CellTable &table, const QList<ExistingExpense> &existing);
std::optional<Day> parseDate(const QString &text);
QString categorize(const QString &text, bool income);
// A cell read as an amount: finite, |x| < 10^12, currency signs and commas removed.
std::optional<double> parseNumber(const QString &text);

std::optional<Kind> sniffKind(const QByteArray &bytes, const QString &name);
std::optional<QString> decodeText(const QByteArray &bytes);
// Never fails: every problem is one of the outcome cases. Runs on any thread; with a progress,
// reports how far it is and stops with `cancelled` soon after that is cancelled.
Outcome read(const QByteArray &bytes, const QString &name, const std::optional<QString> &password,
             const QList<ExistingExpense> &existing, StatementProgress *progress = nullptr);
// Main thread only: the user's expense records as the duplicate test reads them, in the order
// of their ids. They are read in pages of `pageSize` (a few milliseconds each) with the event
// loop running between pages, so that a long history never holds up the window. A store that
// goes away meanwhile gives what was read so far.
QCoro::Task<QList<ExistingExpense>> existingEntries(QPointer<DataStore> store, int pageSize = 500);

} // namespace StatementFile
