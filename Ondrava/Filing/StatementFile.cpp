#include "StatementFile.h"

#include "DataStore.h"
#include "ExpenseRecord.h"
#include "IcuPattern.h"
#include "StatementParser.h"
#include "TextDecoding.h"
#include "XLSXReader.h"
#include "ZipArchive.h"

#include <QHash>

#include <limits>
#include <vector>

#include <qcorotimer.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

struct Category
{
    QString name;
    QStringList keywords;
};

const QList<Category> &categories()
{
    static const QList<Category> table = {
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
    return table;
}

// Every case-folded keyword in one automaton (Aho–Corasick), so that a text is walked once
// whatever its length: a search per keyword cost the length of the text a hundred times over,
// minutes for a workbook of long cells. Each state knows the earliest category of the keywords
// that end there, so the earliest category named anywhere in the text is found in one pass.
class KeywordMatcher
{
public:
    KeywordMatcher() : m_root(0x10000, 0)
    {
        m_nodes.emplace_back();
        const QList<Category> &table = categories();
        for (int category = 0; category < table.size(); ++category) {
            for (const QString &keyword : table.at(category).keywords) {
                int state = 0;
                for (const QChar c : keyword.toCaseFolded()) {
                    int next = child(state, c.unicode());
                    if (next == 0) {
                        next = int(m_nodes.size());
                        m_nodes[state].next.emplace_back(c.unicode(), next);
                        if (state == 0)
                            m_root[c.unicode()] = next;
                        m_nodes.emplace_back();
                    }
                    state = next;
                }
                m_nodes[state].best = std::min(m_nodes[state].best, category);
            }
        }
        // Breadth first: a state's fallback is settled before its children's.
        std::vector<int> queue;
        for (const auto &[c, next] : m_nodes[0].next)
            queue.push_back(next);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int state = queue[i];
            for (const auto &[c, next] : m_nodes[state].next) {
                m_nodes[next].fail = state == 0 ? 0 : step(m_nodes[state].fail, c);
                m_nodes[next].best = std::min(m_nodes[next].best, m_nodes[m_nodes[next].fail].best);
                queue.push_back(next);
            }
        }
    }

    // The index of the earliest category one of whose keywords occurs in `folded`; none without.
    std::optional<int> earliest(QStringView folded) const
    {
        const char16_t *at = folded.utf16();
        const char16_t *const end = at + folded.size();
        const int *const root = m_root.data();
        int state = 0;
        int best = kNone;
        while (at != end) {
            if (state == 0) {
                // Most characters start no keyword: passed over without leaving the first step.
                while (at != end && root[*at] == 0)
                    ++at;
                if (at == end)
                    break;
                state = root[*at++];
            } else {
                state = step(state, *at++);
            }
            if (m_nodes[state].best < best) {
                best = m_nodes[state].best;
                if (best == 0)
                    break;
            }
        }
        return best == kNone ? std::nullopt : std::optional<int>(best);
    }

private:
    static constexpr int kNone = std::numeric_limits<int>::max();
    struct Node
    {
        std::vector<std::pair<char16_t, int>> next; // a handful at most below the first character
        int fail = 0;
        int best = kNone;
    };

    int child(int state, char16_t c) const
    {
        if (state == 0)
            return m_root[c];
        for (const auto &[key, next] : m_nodes[state].next) {
            if (key == c)
                return next;
        }
        return 0;
    }

    int step(int state, char16_t c) const
    {
        while (state != 0) {
            if (const int next = child(state, c))
                return next;
            state = m_nodes[state].fail;
        }
        return m_root[c];
    }

    std::vector<Node> m_nodes;
    std::vector<int> m_root; // the first step, by character: most characters start no keyword
};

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

bool splitCSV(QStringView text, const RowSink &sink)
{
    QStringList row;
    QString current;
    bool inQuotes = false;
    const qsizetype n = text.size();
    auto endCell = [&] {
        // Past the last column a workbook can have the cell is read and dropped.
        if (row.size() < XLSXReader::maxColumns)
            row.append(current.trimmed());
        current.clear();
    };
    // The cell's characters since `run`, added at once instead of one by one.
    qsizetype run = 0;
    auto flush = [&](qsizetype to) {
        if (to > run)
            current.append(text.sliced(run, to - run));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                flush(i);
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
                run = i + 1;
            }
            continue;
        }
        if (c == u'"') {
            flush(i);
            inQuotes = true;
            run = i + 1;
        } else if (c == u',') {
            flush(i);
            endCell();
            run = i + 1;
        } else if (c == u'\n' || c == u'\r') {
            flush(i);
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endCell();
            run = i + 1;
            if (!sink(row, double(i + 1) / double(n)))
                return false;
            row.clear();
        }
    }
    flush(n);
    if (!(current.isEmpty() && row.isEmpty())) {
        endCell();
        return sink(row, 1.0);
    }
    return true;
}

CellTable splitCSV(const QString &text)
{
    CellTable rows;
    splitCSV(QStringView(text), [&rows](const QStringList &row, double) {
        rows.append(row);
        return true;
    });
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
    static const KeywordMatcher matcher;
    if (const auto category = matcher.earliest(text.toCaseFolded()))
        return categories().at(*category).name;
    return QStringLiteral("其他");
}

std::optional<StatementImport> parse(const CellTable &table, const QList<ExistingExpense> &existing)
{
    StatementParser parser(existing);
    for (const QStringList &row : table)
        parser.add(row);
    return parser.finish();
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

QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot >= 0 ? last.mid(dot + 1).toLower() : QString();
}

// Rows go to the parser as the reader makes them; the progress hears of each and may stop them.
class TableRead
{
public:
    TableRead(const QList<ExistingExpense> &existing, StatementProgress *progress)
        : m_parser(existing), m_progress(progress)
    {
    }

    RowSink sink()
    {
        return [this](const QStringList &row, double done) {
            if (m_progress) {
                if (m_progress->isCancelled()) {
                    m_cancelled = true;
                    return false;
                }
                m_progress->report(done);
            }
            m_parser.add(row);
            return true;
        };
    }

    Outcome outcome()
    {
        if (m_cancelled)
            return Outcome::of(Outcome::Case::cancelled);
        const auto statement = m_parser.finish();
        return statement ? Outcome::of(*statement) : Outcome::of(Outcome::Case::notStatement);
    }

private:
    StatementParser m_parser;
    StatementProgress *m_progress;
    bool m_cancelled = false;
};

} // namespace

Outcome read(const QByteArray &bytes, const QString &name, const std::optional<QString> &password,
             const QList<ExistingExpense> &existing, StatementProgress *progress)
{
    if (bytes.size() > maxFileSize)
        return Outcome::of(Outcome::Case::tooLarge);
    if (progress && progress->isCancelled())
        return Outcome::of(Outcome::Case::cancelled);
    const auto kind = sniffKind(bytes, name);
    if (!kind)
        return Outcome::of(Outcome::Case::unsupported);
    switch (*kind) {
    case Kind::csv: {
        const auto text = decodeText(bytes);
        if (!text)
            return Outcome::of(Outcome::Case::notStatement);
        TableRead table(existing, progress);
        splitCSV(QStringView(*text), table.sink());
        return table.outcome();
    }
    case Kind::xlsx: {
        TableRead table(existing, progress);
        ZipArchive::Failure failure = ZipArchive::Failure::corrupt;
        if (!XLSXReader::readRows(bytes, table.sink(), &failure))
            return Outcome::of(failure == ZipArchive::Failure::tooLarge ? Outcome::Case::tooLarge
                                                                        : Outcome::Case::unsupported);
        return table.outcome();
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
            case ZipArchive::Failure::tooLarge:
                return Outcome::of(Outcome::Case::tooLarge);
            default:
                return Outcome::of(Outcome::Case::unsupported);
            }
        }
        return read(*content, entry.name.section(u'/', -1), std::nullopt, existing, progress);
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
