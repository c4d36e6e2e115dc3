#include "StatementFile.h"

#include "DataStore.h"
#include "ExpenseRecord.h"
#include "IcuPattern.h"
#include "TextDecoding.h"
#include "XLSXReader.h"
#include "ZipArchive.h"

#include <QHash>

#include <qcorotimer.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

const QStringList kDateNames = {"交易时间", "交易日期", "记账日期", "日期", "时间", "Date", "date"};
const QStringList kAmountNames = {"金额(元)", "金额", "交易金额", "Amount", "amount"};
const QStringList kExpenseNames = {"支出金额", "支出", "借方金额"};
const QStringList kIncomeNames = {"收入金额", "收入", "贷方金额"};
const QStringList kDirectionNames = {"收/支"};
const QStringList kCategoryNames = {"交易分类"};
const QStringList kTypeNames = {"交易类型"};
const QStringList kCounterpartyNames = {"交易对方", "对方户名", "商户", "Merchant", "merchant"};
const QStringList kDescriptionNames = {"商品说明", "商品", "摘要", "交易摘要", "描述", "说明", "Description", "description"};
const QStringList kStatusNames = {"交易状态", "当前状态"};
const QStringList kRemarkNames = {"备注"};

struct Category
{
    QString name;
    QStringList keywords;
};

// Keywords are kept case-folded: rows are folded once and searched case-sensitively, since a
// case-insensitive search per row and keyword was most of a large statement's parse.
const QList<Category> &categories()
{
    static const QList<Category> table = [] {
        QList<Category> folded = {
            {"餐饮", {"餐饮", "美食", "外卖", "美团", "饿了么", "咖啡", "星巴克", "瑞幸", "麦当劳", "肯德基", "奶茶", "喜茶",
                      "餐厅", "饭", "面馆", "牛肉面", "火锅", "食堂"}},
            {"交通", {"交通", "出行", "滴滴", "地铁", "公交", "打车", "高德", "铁路", "12306", "加油", "停车", "高速", "ETC",
                      "单车"}},
            {"旅行", {"酒店", "旅游", "携程", "飞猪", "去哪儿", "景区", "门票", "航空", "机票"}},
            {"居住", {"住房", "物业", "房租", "水费", "电费", "燃气", "宽带", "生活缴费"}},
            {"医疗", {"医疗", "医院", "药房", "药店", "诊所", "体检"}},
            {"教育", {"教育", "培训", "学费", "课程", "书店", "图书"}},
            {"娱乐", {"娱乐", "休闲", "电影", "影城", "游戏", "会员", "音乐", "KTV", "演出"}},
            {"人情", {"红包", "转账", "礼金", "份子"}},
            {"购物", {"购物", "百货", "服饰", "数码", "电器", "淘宝", "天猫", "京东", "拼多多", "超市", "便利店", "商城", "盒马"}},
        };
        for (Category &category : folded) {
            for (QString &keyword : category.keywords)
                keyword = keyword.toCaseFolded();
        }
        return folded;
    }();
    return table;
}

struct Columns
{
    int date = 0;
    std::optional<int> amount, expense, income, direction, category, type, counterparty, description, status, remark;
};

std::optional<int> findColumn(const QStringList &header, const QStringList &names)
{
    for (const QString &name : names) {
        for (int i = 0; i < header.size(); ++i) {
            if (header.at(i) == name)
                return i;
        }
    }
    for (const QString &name : names) {
        for (int i = 0; i < header.size(); ++i) {
            if (header.at(i).contains(name, Qt::CaseInsensitive))
                return i;
        }
    }
    return std::nullopt;
}

QString cell(const QStringList &row, std::optional<int> column)
{
    if (!column || *column >= row.size())
        return QString();
    const QString &text = row.at(*column);
    return text == u"/" ? QString() : text;
}

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
           || c == QChar(0x2029);
}

// The whole text as a C-locale floating-point number, finite; none otherwise.
std::optional<double> cNumber(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const std::string bytes = text.toStdString();
    if (bytes.find('\0') != std::string::npos)
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    errno = 0;
    const double value = strtod_l(bytes.c_str(), &end, cLocale);
    if (end != bytes.c_str() + bytes.size() || errno == ERANGE)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Up to `count` characters, never cutting a surrogate pair.
QString firstCharacters(const QString &text, int count)
{
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

int digits(const QString &text)
{
    int value = 0;
    for (const QChar c : text)
        value = value * 10 + std::max(0, c.digitValue());
    return value;
}

} // namespace

QString StatementImport::rawValue(Source source)
{
    switch (source) {
    case Source::alipay:
        return QStringLiteral("支付宝");
    case Source::wechat:
        return QStringLiteral("微信支付");
    case Source::generic:
        break;
    }
    return QStringLiteral("账单");
}

std::optional<StatementImport::Source> StatementImport::fromRawValue(const QString &raw)
{
    for (Source source : {Source::alipay, Source::wechat, Source::generic}) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

namespace StatementFile {

const QSet<QString> &extensions()
{
    static const QSet<QString> set = {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("zip")};
    return set;
}

const QStringList &contentTypes()
{
    static const QStringList types = {
        QStringLiteral("text/csv"), QStringLiteral("application/zip"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("text/plain")};
    return types;
}

CellTable splitCSV(const QString &text)
{
    CellTable rows;
    QStringList row;
    QString current;
    bool inQuotes = false;
    const qsizetype n = text.size();
    auto endCell = [&] {
        row.append(current.trimmed());
        current.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            endCell();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endCell();
            rows.append(row);
            row.clear();
        } else {
            current += c;
        }
    }
    if (!(current.isEmpty() && row.isEmpty())) {
        endCell();
        rows.append(row);
    }
    return rows;
}

std::optional<double> parseNumber(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QChar(0x00A5)).remove(QChar(0xFFE5)).remove(u',');
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    while (start < end && cleaned.at(start).isSpace() && !isLineBreak(cleaned.at(start)))
        ++start;
    while (end > start && cleaned.at(end - 1).isSpace() && !isLineBreak(cleaned.at(end - 1)))
        --end;
    const auto value = cNumber(cleaned.mid(start, end - start));
    // Beyond the bound no amount is meant, and an infinite one would break every total.
    if (!value || std::fabs(*value) >= maxAmount)
        return std::nullopt;
    return value;
}

std::optional<Day> parseDate(const QString &text)
{
    static const IcuPattern separated(
        QStringLiteral("(\\d{4})\\s*[.\\-\\/年]\\s*(\\d{1,2})\\s*[.\\-\\/月]\\s*(\\d{1,2})"));
    static const IcuPattern compact(
        QStringLiteral("^\\s*(19\\d{2}|20\\d{2})(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])\\b"));
    if (const auto match = separated.firstMatch(text))
        return Day::make(digits(match->at(1)), digits(match->at(2)), digits(match->at(3)));
    if (const auto match = compact.firstMatch(text))
        return Day::make(digits(match->at(1)), digits(match->at(2)), digits(match->at(3)));
    if (const auto serial = cNumber(text.trimmed()); serial && *serial >= 30'000 && *serial < 80'000)
        return Day::make(1899, 12, 30)->adding(qint64(std::floor(*serial)));
    return std::nullopt;
}

QString categorize(const QString &text, bool income)
{
    if (income)
        return QStringLiteral("收入");
    const QString folded = text.toCaseFolded();
    for (const Category &category : categories()) {
        for (const QString &keyword : category.keywords) {
            if (folded.contains(keyword))
                return category.name;
        }
    }
    return QStringLiteral("其他");
}

std::optional<StatementImport> parse(const CellTable &table, const QList<ExistingExpense> &existing)
{
    qsizetype headerIndex = -1;
    Columns columns;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QStringList &header = table.at(i);
        const auto date = findColumn(header, kDateNames);
        if (!date)
            continue;
        columns.amount = findColumn(header, kAmountNames);
        columns.expense = findColumn(header, kExpenseNames);
        columns.income = findColumn(header, kIncomeNames);
        if (!columns.amount && !columns.expense && !columns.income)
            continue;
        columns.date = *date;
        columns.direction = findColumn(header, kDirectionNames);
        columns.category = findColumn(header, kCategoryNames);
        columns.type = findColumn(header, kTypeNames);
        columns.counterparty = findColumn(header, kCounterpartyNames);
        columns.description = findColumn(header, kDescriptionNames);
        columns.status = findColumn(header, kStatusNames);
        columns.remark = findColumn(header, kRemarkNames);
        headerIndex = i;
        break;
    }
    if (headerIndex < 0)
        return std::nullopt;

    const QStringList &header = table.at(headerIndex);
    StatementImport result;
    if (header.contains(QStringLiteral("交易分类"))) {
        result.source = StatementImport::Source::alipay;
    } else if (header.contains(QStringLiteral("交易类型"))
               && std::any_of(header.begin(), header.end(),
                              [](const QString &c) { return c.startsWith(QStringLiteral("金额")); })) {
        result.source = StatementImport::Source::wechat;
    }

    bool negativesMajority = false;
    if (!columns.direction && headerIndex + 1 < table.size()) {
        qsizetype numbers = 0;
        qsizetype negatives = 0;
        for (qsizetype i = headerIndex + 1; i < table.size(); ++i) {
            if (const auto v = parseNumber(cell(table.at(i), columns.amount))) {
                ++numbers;
                if (*v < 0)
                    ++negatives;
            }
        }
        negativesMajority = numbers > 0 && negatives * 2 > numbers;
    }

    // The existing expenses by day, in their order, so each row looks at its own day only.
    QHash<Day, QList<qsizetype>> byDay;
    for (qsizetype i = 0; i < existing.size(); ++i)
        byDay[existing.at(i).day].append(i);

    for (qsizetype i = headerIndex + 1; i < table.size(); ++i) {
        const QStringList &row = table.at(i);
        const auto day = parseDate(cell(row, columns.date));
        if (!day)
            continue;
        const QString status = cell(row, columns.status);
        const QString direction = cell(row, columns.direction);

        double magnitude = 0;
        bool received = false;
        if (const auto v = parseNumber(cell(row, columns.amount))) {
            if (*v == 0)
                continue;
            if (columns.direction)
                received = direction.contains(QStringLiteral("收入"));
            else
                received = negativesMajority ? *v > 0 : *v < 0;
            magnitude = std::fabs(*v);
        } else if (const auto e = parseNumber(cell(row, columns.expense)); e && *e != 0) {
            magnitude = std::fabs(*e);
        } else if (const auto in = parseNumber(cell(row, columns.income)); in && *in != 0) {
            magnitude = std::fabs(*in);
            received = true;
        } else {
            continue;
        }
        const double amount = received ? -magnitude : magnitude;

        const QString counterparty = cell(row, columns.counterparty);
        const QString description = cell(row, columns.description);
        QStringList noteParts;
        if (!counterparty.isEmpty())
            noteParts << counterparty;
        if (!description.isEmpty() && !(noteParts.size() == 1 && noteParts.first() == description))
            noteParts << description;
        const QString fullNote = noteParts.join(QStringLiteral(" · "));

        StatementRow out;
        out.id = int(result.rows.size());
        out.day = *day;
        out.amount = amount;
        out.note = firstCharacters(fullNote, 60);
        const QString typeText = cell(row, columns.type);
        const QString categoryText = QStringList{cell(row, columns.category), typeText, counterparty, description,
                                                 cell(row, columns.remark)}
                                         .join(u' ');
        out.category = categorize(categoryText, received);

        if (direction.contains(QStringLiteral("不计收支")) || (columns.direction && direction.isEmpty())) {
            out.skipReason = QStringLiteral("不计收支");
        } else if (status.contains(QStringLiteral("退款")) || typeText.contains(QStringLiteral("退款"))) {
            out.skipReason = QStringLiteral("退款");
        } else if (status.contains(QStringLiteral("关闭")) || status.contains(QStringLiteral("失败"))) {
            out.skipReason = QStringLiteral("交易未成功");
        } else {
            const QString key = counterparty.isEmpty() ? fullNote : counterparty;
            for (const qsizetype index : byDay.value(*day)) {
                const ExistingExpense &e = existing.at(index);
                if (std::fabs(amount - e.amount) < 0.005
                    && (fullNote.isEmpty() || e.note == out.note || e.note.contains(key))) {
                    out.skipReason = QStringLiteral("已记过");
                    break;
                }
            }
        }
        out.include = !out.skipReason.has_value();
        result.rows.append(out);
    }
    if (result.rows.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<Kind> sniffKind(const QByteArray &bytes, const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? last.mid(dot + 1).toLower() : QString();
    if (extension == u"csv")
        return Kind::csv;
    if (extension == u"xlsx")
        return Kind::xlsx;
    if (bytes.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
        const auto archive = ZipArchive::open(bytes);
        if (archive && archive->entry(QStringLiteral("xl/workbook.xml")))
            return Kind::xlsx;
        return Kind::zip;
    }
    if (extension == u"txt")
        return Kind::csv;
    return std::nullopt;
}

std::optional<QString> decodeText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        view = view.sliced(3);
    return TextDecoding::utf8OrGb18030(view);
}

namespace {

Outcome parsed(const std::optional<StatementImport> &statement)
{
    return statement ? Outcome::of(*statement) : Outcome::of(Outcome::Case::notStatement);
}

QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot >= 0 ? last.mid(dot + 1).toLower() : QString();
}

} // namespace

Outcome read(const QByteArray &bytes, const QString &name, const std::optional<QString> &password,
             const QList<ExistingExpense> &existing)
{
    if (bytes.size() > maxFileSize)
        return Outcome::of(Outcome::Case::unsupported);
    const auto kind = sniffKind(bytes, name);
    if (!kind)
        return Outcome::of(Outcome::Case::unsupported);
    switch (*kind) {
    case Kind::csv: {
        const auto text = decodeText(bytes);
        if (!text)
            return Outcome::of(Outcome::Case::notStatement);
        return parsed(parse(splitCSV(*text), existing));
    }
    case Kind::xlsx: {
        const auto table = XLSXReader::rows(bytes);
        if (!table)
            return Outcome::of(Outcome::Case::unsupported);
        return parsed(parse(*table, existing));
    }
    case Kind::zip:
        break;
    }
    const auto archive = ZipArchive::open(bytes);
    if (!archive)
        return Outcome::of(Outcome::Case::unsupported);
    for (const ZipArchive::Entry &entry : archive->entries()) {
        if (entry.name.endsWith(u'/') || entry.name.startsWith(QStringLiteral("__MACOSX")))
            continue;
        const QString extension = extensionOf(entry.name);
        if (extension != u"csv" && extension != u"xlsx")
            continue;
        ZipArchive::Failure failure = ZipArchive::Failure::corrupt;
        const auto content = archive->extract(entry, password, &failure);
        if (!content) {
            switch (failure) {
            case ZipArchive::Failure::wrongPassword:
                return Outcome::of(password && !password->isEmpty() ? Outcome::Case::wrongPassword
                                                                    : Outcome::Case::needsPassword);
            case ZipArchive::Failure::needsPassword:
                return Outcome::of(Outcome::Case::needsPassword);
            default:
                return Outcome::of(Outcome::Case::unsupported);
            }
        }
        return read(*content, entry.name.section(u'/', -1), std::nullopt, existing);
    }
    return Outcome::of(Outcome::Case::unsupported);
}

QCoro::Task<QList<ExistingExpense>> existingEntries(QPointer<DataStore> store, int pageSize)
{
    QList<ExistingExpense> out;
    std::optional<qint64> lastId;
    const auto id = ExpenseRecord::q(ExpenseRecord::f_id);
    while (store) {
        // Pages follow the ids, so a record saved meanwhile neither shifts nor repeats a page.
        const auto page = store->fetch<ExpenseRecord>(FetchDescriptor{
            lastId ? std::optional<Predicate>(id > *lastId) : std::nullopt, {id.ascending()}, pageSize, 0});
        for (const auto &record : page)
            out.append(ExistingExpense{Day::fromDayNumber(record->date()), record->amount(), record->note()});
        if (page.size() < pageSize)
            break;
        lastId = page.last()->id();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return out;
}

} // namespace StatementFile
