/*
 * Turns text into a tree of nodes and writes such a tree back as JSON or YAML, reporting failures
 * as values with a message and, where known, a line and column. JSON goes through two passes: an
 * event reader gives the verdict and the error position, then a small hand-written reader builds
 * the tree without checking the grammar again. YAML is read through libyaml events. Both readers
 * add finished nodes through attachNode, which enforces the depth limit and refuses repeated keys.
 * The writers walk the tree recursively, and plain scalars keep their source text until scalarJSON
 * or plainAllowed asks resolve what type they have.
 */
#include "JsonYaml.h"

#include "AppLanguage.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>
#include <yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace {

QString jsonYamlText(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

// Leaves line and column empty, so displayText shows the message without a location; with the
// default format it shows no heading either.
FormatFailure failure(const QString &message, FormatFailure::Format format = FormatFailure::Format::none)
{
    return FormatFailure{message, std::nullopt, std::nullopt, format};
}

FormatFailure emptyFailure()
{
    return failure(jsonYamlText("内容是空的"));
}

// Stands for broken limits and rules, such as nesting that is too deep, a repeated key or too much
// alias expansion. It carries no position.
FormatFailure structureFailure()
{
    return failure(jsonYamlText("结构不对"), FormatFailure::Format::yaml);
}

// Looks at the whole text, line breaks included, and not at one line. An empty text counts as
// blank.
bool isBlankLine(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Returns a whole character: a high surrogate is taken together with the unit after it, so the
// result is one or two UTF-16 units long. A blank text gives an empty string, which detect relies
// on.
QString firstNonSpace(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace()) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                return text.mid(i, 2);
            return text.mid(i, 1);
        }
    }
    return {};
}

// The index is a contract with resolve: 0 is boolean, 1 integer, 2 float, 3 null and 4 timestamp.
// Reordering the array without changing resolve would silently change the types of scalars.
const QRegularExpression &pattern(int which)
{
    // Built once, on the first call. The integer pattern takes base-60 forms such as 1:30 and
    // octal such as 017, while 08 is no octal number and falls to the float pattern. The null
    // pattern has an empty last alternative, so an empty text counts as null.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^(?:yes|Yes|YES|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF)$")),
        QRegularExpression(QStringLiteral("^(?:[-+]?0b[0-1_]+|[-+]?0o?[0-7_]+|[-+]?(?:0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+|"
                                          "[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+)$")),
        QRegularExpression(QStringLiteral(
            "^(?:[-+]?(?:[0-9][0-9_]*)(?:\\.[0-9_]*)?(?:[eE][-+]?[0-9]+)?|\\.[0-9_]+(?:[eE][-+][0-9]+)?|"
            "[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\\.[0-9_]*|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN))$")),
        QRegularExpression(QStringLiteral("^(?:~|null|Null|NULL|)$")),
        QRegularExpression(QStringLiteral(
            "^(?:[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]|"
            "[0-9][0-9][0-9][0-9]-[0-9][0-9]?-[0-9][0-9]?(?:[Tt]|[ \\t]+)[0-9][0-9]?:[0-9][0-9]:[0-9][0-9]"
            "(?:\\.[0-9]*)?(?:[ \\t]*Z|[ \\t]*[-+][0-9][0-9]?(?::[0-9][0-9])?)?)$")),
    };
    return patterns[which];
}

bool matches(int which, std::string_view text)
{
    return pattern(which).match(QString::fromUtf8(text.data(), qsizetype(text.size()))).hasMatch();
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// the bytes of non-ASCII UTF-8 would be where char is signed.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// YAML allows 1_000 for 1000, but std::from_chars would stop at the underscore, so the number
// readers strip it first.
std::string removeUnderscores(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '_')
            out += c;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- failures

std::optional<QString> FormatFailure::title(Format format)
{
    switch (format) {
    case Format::none:
        return std::nullopt;
    case Format::json:
        return jsonYamlText("JSON 格式有误");
    case Format::yaml:
        return jsonYamlText("YAML 格式有误");
    case Format::unknown:
        return jsonYamlText("无法识别为 JSON 或 YAML");
    }
    return std::nullopt;
}

QString FormatFailure::displayText() const
{
    const QString language = currentLanguage();
    QString location;
    if (line) {
        location = localizedText(QStringLiteral("第 %1 行"), language).arg(QString::number(*line));
        if (column)
            location += localizedText(QStringLiteral("第 %1 列"), language).arg(QString::number(*column));
    }
    const QString body = location.isEmpty() ? message : location + QStringLiteral(" · ") + message;
    const auto heading = title(format);
    if (!heading)
        return body;
    // Both arguments go into one arg call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside the heading would be replaced as well.
    return jsonYamlText("%1：%2").arg(*heading, body);
}

// detect takes everything that does not open with { or [ for YAML, so a text starting with a
// closing bracket or a comma fails as YAML. Such a text is just as likely broken JSON, so its
// heading changes to the one that names neither format.
FormatFailure FormatFailure::refined(FormatFailure failure, const QString &input)
{
    if (failure.format != Format::yaml)
        return failure;
    const QString first = firstNonSpace(input);
    if (first == QLatin1String("}") || first == QLatin1String("]") || first == QLatin1String(","))
        failure.format = Format::unknown;
    return failure;
}

namespace JsonYaml {

// Decides by the first visible character alone and does not validate. A bare scalar such as 12 or
// "abc" is therefore YAML, and a blank text counts as JSON.
Kind detect(const QString &text)
{
    const QString first = firstNonSpace(text);
    if (first.isEmpty() || first == QLatin1String("{") || first == QLatin1String("["))
        return Kind::json;
    return Kind::yaml;
}

QString kindName(Kind kind)
{
    return kind == Kind::yaml ? QStringLiteral("YAML") : QStringLiteral("JSON");
}

// ---------------------------------------------------------------- JSON check

QString jsonMessage(const std::string &complaint)
{
    // The tests are substring searches on a lowercase copy and the first hit wins, so specific
    // phrases stand before broad ones: "leading zero" must come before the bare "number". The
    // phrases come from complaintFor and from checkJSON, so a wording changed there must be
    // changed here too. Anything unmatched gets the general hint at the end.
    const std::string c = lower(complaint);
    if (contains(c, "unterminated string"))
        return jsonYamlText("字符串没有结束的引号");
    if (contains(c, "no string key for value"))
        return jsonYamlText("这里应当是带双引号的键：检查是不是多了逗号，或键没加引号");
    if (contains(c, "no value for key"))
        return jsonYamlText("键后面缺少冒号或值");
    if (contains(c, "looked like a 'true'") || contains(c, "looked like a 'false'") ||
        contains(c, "looked like a 'null'"))
        return jsonYamlText("true / false / null 拼写不对");
    if (contains(c, "leading zero"))
        return jsonYamlText("数字不能以 0 开头");
    if (contains(c, "badly formed object") || (contains(c, "expected") && contains(c, "object")))
        return jsonYamlText("对象格式不对：检查逗号、冒号和键的引号");
    if (contains(c, "badly formed array"))
        return jsonYamlText("数组格式不对：检查逗号和括号");
    if (contains(c, "unexpected end of file") || contains(c, "unexpected end"))
        return jsonYamlText("内容提前结束：括号或引号没有闭合");
    if (contains(c, "invalid value") || contains(c, "unexpected character"))
        return jsonYamlText("这里有无法识别的字符");
    if (contains(c, "garbage at end"))
        return jsonYamlText("结尾多了内容");
    if (contains(c, "number"))
        return jsonYamlText("数字格式不对");
    if (contains(c, "escape"))
        return jsonYamlText("字符串里的转义不对");
    return jsonYamlText("检查这附近的逗号、括号和引号");
}

namespace {

// nlohmann-json's complaint in the words the message table knows.
std::string complaintFor(const std::string &message)
{
    struct Clue
    {
        std::vector<const char *> parts;
        const char *complaint;
    };
    // The first clue any part of which the message holds wins, so a clue stands before the
    // shorter ones it contains ("unexpected end of input" before "unexpected").
    static const Clue clues[] = {
        {{"missing closing quote"}, "unterminated string"},
        {{"unexpected end of input"}, "unexpected end of file"},
        {{"ill-formed utf-8", "control character"}, "unexpected character"},
        {{"backslash", "must be followed by 4 hex", "surrogate"}, "invalid escape"},
        {{"invalid literal"}, "looked like a 'true', 'false' or 'null'"},
        {{"invalid number"}, "invalid number"},
        {{"expected end of input"}, "garbage at end"},
        {{"while parsing object key"}, "no string key for value"},
        {{"while parsing object separator"}, "no value for key"},
        {{"while parsing object"}, "badly formed object"},
        {{"while parsing array"}, "badly formed array"},
        {{"unexpected"}, "invalid value"},
    };
    // Order matters here too: "expected end of input" is also part of "unexpected end of input",
    // so a truncated text would be reported as having extra content if those two clues changed
    // places.
    const std::string c = lower(message);
    for (const Clue &clue : clues) {
        for (const char *part : clue.parts) {
            if (contains(c, part))
                return clue.complaint;
        }
    }
    // A message without a clue goes on unchanged, and jsonMessage still tries its own phrases on
    // it. The library's "number overflow" message, for 1e999, reaches the number hint this way.
    return message;
}

} // namespace

std::pair<qint64, qint64> lineAndColumn(qint64 byteOffset, const QString &text)
{
    qint64 line = 1;
    qint64 column = 1;
    qint64 bytes = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        // The test is >= because an offset can point into the middle of a multi-byte character. An
        // offset past the end gives the position just after the last character.
        if (bytes >= byteOffset)
            break;
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : char32_t(text.at(i).unicode());
        const int units = c > 0xFFFF ? 2 : 1;
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // CR LF is one line break of two bytes. A CR without an LF is counted as an ordinary
        // character and moves the column only.
        if (c == '\r' && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            bytes += 2;
            i += 2;
            ++line;
            column = 1;
            continue;
        }
        bytes += length;
        i += units;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

namespace {

// Accepts everything: the check needs the reader's verdict, not its value.
struct NullSax
{
    using json = nlohmann::json;
    // Called for each finished value. One that finishes while no object or array is open is the
    // document itself, so whatever fails afterwards is content after the end.
    bool value()
    {
        if (depth == 0)
            complete = true;
        return true;
    }
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(json::number_integer_t) { return value(); }
    bool number_unsigned(json::number_unsigned_t) { return value(); }
    bool number_float(json::number_float_t, const std::string &) { return value(); }
    bool string(std::string &) { return value(); }
    bool binary(json::binary_t &) { return value(); }
    bool start_object(std::size_t) { return ++depth, true; }
    bool key(std::string &) { return true; }
    // The depth must drop before value() looks at it; otherwise closing the outermost bracket
    // would not mark the document as complete.
    bool end_object() { return --depth, value(); }
    bool start_array(std::size_t) { return ++depth, true; }
    bool end_array() { return --depth, value(); }
    // Copies everything checkJSON needs, since the exception is only a reference for the duration
    // of the call. Returning false ends the read at the first error.
    bool parse_error(std::size_t position, const std::string &token, const nlohmann::detail::exception &error)
    {
        failed = true;
        this->position = position;
        lastToken = token;
        message = error.what();
        return false;
    }
    int depth = 0;
    // The top-level value ended: anything after it is extra content.
    bool complete = false;
    bool failed = false;
    // How many bytes the reader had consumed, so the last byte it read is at index position - 1.
    std::size_t position = 0;
    // The raw text of the token being read at the failure. Its length lets checkJSON find where
    // that token began.
    std::string lastToken;
    std::string message;
};

} // namespace

// No value means the text is valid JSON. The reader works on UTF-8 bytes, so its offsets are valid
// for the converted bytes and need lineAndColumn to become a position in the text the user sees.
std::optional<FormatFailure> checkJSON(const QString &text)
{
    if (isBlankLine(text))
        return emptyFailure();
    const QByteArray utf8 = text.toUtf8();
    NullSax sax;
    // The last argument asks for strict reading: content after the top-level value is an error.
    // The returned flag is not needed because the handler records the failure itself.
    nlohmann::json::sax_parse(utf8.constData(), utf8.constData() + utf8.size(), &sax,
                              nlohmann::json::input_format_t::json, true);
    if (!sax.failed) {
        // The reader takes a NUL byte for the end of the text; JSON has none outside an escape.
        if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0) {
            const auto [line, column] = lineAndColumn(qint64(nul), text);
            return FormatFailure{jsonMessage(sax.complete ? "garbage at end" : "unexpected character"), line, column,
                                 FormatFailure::Format::json};
        }
        return std::nullopt;
    }
    // Once the top-level value has ended, the library's wording no longer matters: what follows is
    // surplus. For {} x the complaint is therefore "garbage at end".
    std::string complaint = sax.complete ? std::string("garbage at end") : complaintFor(sax.message);
    // Only a word that starts like one of the three literals is a misspelling of one.
    std::size_t word = std::min<std::size_t>(sax.position > 0 ? sax.position - 1 : 0, std::size_t(utf8.size()));
    // Steps back over letters to the start of the word that failed. In [nul] the reader stops at
    // the closing bracket, index 4, and the walk ends at index 1, the n, so it stays a misspelled
    // literal. In [abc] the word starts with a, so it becomes an unexpected character.
    while (word > 0 && std::isalpha(static_cast<unsigned char>(utf8.at(qsizetype(word - 1)))))
        --word;
    const char first = word < std::size_t(utf8.size()) ? utf8.at(qsizetype(word)) : '\0';
    if (complaint.starts_with("looked like") && (first == '\0' || std::string_view("tfn").find(first) == std::string_view::npos))
        complaint = "unexpected character";
    // The reader reads "01" as 0 followed by a stray number: name the real mistake.
    const std::size_t at = sax.position > 0 ? sax.position - 1 : 0;
    // Example: in [01] the second number token is "1" and the last byte read has index 2, so the
    // token starts at 2 + 1 - 1 = 2. The byte before it is a 0 that follows no digit, which makes
    // it a leading zero. In [10-5] the 0 before the stray -5 belongs to 10, so the complaint stays
    // as it is. The size test keeps the subtraction from wrapping below zero.
    if (contains(sax.message, "unexpected number literal") && at >= sax.lastToken.size() + 1) {
        const std::size_t start = at + 1 - sax.lastToken.size();
        if (start >= 1 && utf8.at(qsizetype(start - 1)) == '0' &&
            (start < 2 || !std::isdigit(static_cast<unsigned char>(utf8.at(qsizetype(start - 2))))))
            complaint = "leading zero";
    }
    const auto [line, column] = lineAndColumn(qint64(at), text);
    return FormatFailure{jsonMessage(complaint), line, column, FormatFailure::Format::json};
}

// ---------------------------------------------------------------- YAML reading

QString yamlMessage(const QString &problem)
{
    // Matches the fixed English phrases of libyaml, and also the alias phrase that parse makes up
    // itself, so the two must stay in step.
    const std::string c = lower(problem.toStdString());
    if (contains(c, "did not find expected ',' or ']'") || contains(c, "did not find expected ',' or '}'"))
        return jsonYamlText("括号没有闭合，或者缺少逗号");
    if (contains(c, "mapping values are not allowed"))
        return jsonYamlText("这里不能出现冒号：检查缩进，或给值加引号");
    if (contains(c, "could not find expected ':'"))
        return jsonYamlText("缺少冒号");
    if (contains(c, "cannot start any token"))
        return jsonYamlText("有无法识别的字符（YAML 不能用 Tab 缩进）");
    if (contains(c, "did not find expected key") || contains(c, "did not find expected node"))
        return jsonYamlText("缩进不对齐");
    if (contains(c, "found unexpected end of stream") || contains(c, "unexpected end"))
        return jsonYamlText("内容提前结束：引号或括号没有闭合");
    if (contains(c, "found undefined tag") || contains(c, "undefined alias"))
        return jsonYamlText("引用了不存在的锚点或标签");
    if (contains(c, "duplicate"))
        return jsonYamlText("有重复的键");
    // A phrase without a hint of its own is quoted as it is. The "but found another document" that
    // parse reports for a second document ends here.
    return jsonYamlText("结构不对（%1）").arg(problem);
}

namespace {

YamlNode::Style scalarStyle(yaml_scalar_style_t style)
{
    switch (style) {
    case YAML_PLAIN_SCALAR_STYLE:
        return YamlNode::Style::plain;
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
        return YamlNode::Style::singleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
        return YamlNode::Style::doubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE:
        return YamlNode::Style::literal;
    case YAML_FOLDED_SCALAR_STYLE:
        return YamlNode::Style::folded;
    default:
        return YamlNode::Style::unspecified;
    }
}

// Takes plain integers because libyaml has separate enums for sequence and mapping styles; the
// caller passes the block and flow constants that belong to its kind of collection.
YamlNode::Style collectionStyle(int style, int block, int flow)
{
    if (style == block)
        return YamlNode::Style::block;
    if (style == flow)
        return YamlNode::Style::flow;
    return YamlNode::Style::unspecified;
}

// Also used for anchors. Copies the string, since the event that owns it is deleted before the
// next one is read, and turns a null pointer into "not given".
std::optional<std::string> tagOf(const yaml_char_t *tag)
{
    if (!tag)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(tag));
}

// Ties the libyaml parser to a scope, so that the many early returns in parse release it.
struct Parser
{
    yaml_parser_t parser;
    Parser() { yaml_parser_initialize(&parser); }
    ~Parser() { yaml_parser_delete(&parser); }
};

// Owns at most one libyaml event. The held flag is set only after a successful read, so release
// can be called repeatedly and never deletes an event that was not filled.
struct Event
{
    yaml_event_t event{};
    bool held = false;
    ~Event() { release(); }
    void release()
    {
        if (held)
            yaml_event_delete(&event);
        held = false;
    }
};

FormatFailure positioned(const QString &problem, const yaml_mark_t &mark)
{
    return FormatFailure{yamlMessage(problem), qint64(mark.line) + 1, qint64(mark.column) + 1,
                         FormatFailure::Format::yaml};
}

// Scanner, parser and composer errors come with a problem mark. Other errors, such as bad input
// bytes or lack of memory, get the failure without a position.
FormatFailure fromYamlError(const yaml_parser_t &parser)
{
    switch (parser.error) {
    case YAML_SCANNER_ERROR:
    case YAML_PARSER_ERROR:
    case YAML_COMPOSER_ERROR:
        return positioned(QString::fromUtf8(parser.problem ? parser.problem : ""), parser.problem_mark);
    default:
        return structureFailure();
    }
}

// One open collection while the tree is built.
struct Open
{
    std::shared_ptr<YamlNode> node;
    // Kept until the collection ends, because parse registers an anchor with the finished node. An
    // alias inside its own collection therefore does not find it, and no node can come to contain
    // itself.
    std::optional<std::string> anchor;
    // The key of a mapping that still waits for its value. Empty means that the next node is a
    // key; sequences leave it unused.
    std::optional<YamlNode::Ptr> pendingKey;
    // Texts of the scalar keys so far. Only the text is compared, so 1 and "1" count as the same
    // key, as they would in JSON output.
    std::set<std::string> keys;
};

// Adds a finished node to the open collection on top of the stack (or makes it the root);
// false when it would go too deep or repeats a scalar key.
bool attachNode(std::vector<Open> &stack, YamlNode::Ptr &root, YamlNode::Ptr node)
{
    // The open collections are the levels above the node and its height the levels it brings
    // along. An alias puts in a whole finished subtree at once, so checking collections as they
    // open would not be enough.
    if (int(stack.size()) + node->height > maxDepth)
        return false;
    if (stack.empty()) {
        root = std::move(node);
        return true;
    }
    Open &parent = stack.back();
    auto *collection = parent.node.get();
    if (collection->type == YamlNode::Type::sequence) {
        collection->items.push_back(node);
    } else if (!parent.pendingKey) {
        if (node->type == YamlNode::Type::scalar && !parent.keys.insert(node->text).second)
            return false;
        parent.pendingKey = node;
        return true;
    } else {
        // Moving from the optional leaves it engaged with an emptied pointer. The reset is what
        // makes the next node a key again.
        collection->pairs.emplace_back(std::move(*parent.pendingKey), node);
        parent.pendingKey.reset();
    }
    // Totals grow with every finished child, so a collection's cost and height are final when it
    // closes and can be added to its own parent, or charged again for an alias.
    collection->cost += node->cost;
    collection->height = std::max(collection->height, node->height + 1);
    return true;
}

// Writes one to four bytes depending on the size of the code point: U+00E9 becomes 0xC3 0xA9.
// Surrogates would come out as invalid UTF-8, so the caller replaces them first.
void appendUtf8(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Reads text that checkJSON accepted. JSON is not handed to the YAML reader: that one refuses
// escaped surrogate pairs and characters JSON allows unescaped (DEL, U+FFFF), and misreads a
// key over 1024 characters or one apart from its colon by a line break.
ParseResult parseCheckedJSON(const QByteArray &utf8)
{
    const char *p = utf8.constData();
    const char *const end = p + utf8.size();
    // Steps over a UTF-8 byte order mark, which would otherwise be taken for the start of a bare
    // scalar.
    if (end - p >= 3 && std::string_view(p, 3) == "\xEF\xBB\xBF")
        p += 3;
    const auto skipSpace = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    // Setting bit 0x20 folds capitals to lower case, so B and b both give 'b' - 'a' + 10 = 11.
    // This holds only for hexadecimal digits, which the earlier check has made sure of.
    const auto hex4 = [&](const char *at) {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = at < end ? *at++ : '0';
            value = value * 16 + char32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return value;
    };
    // Expects p on the opening quote and leaves it just after the closing one. Unescaped bytes are
    // copied as they are; this works for multi-byte characters because none of their bytes can
    // equal a quote or a backslash.
    const auto readString = [&](std::string &out) {
        ++p; // the opening quote
        while (p < end && *p != '"') {
            if (*p != '\\') {
                out += *p++;
                continue;
            }
            const char escape = p + 1 < end ? p[1] : '\0';
            p += 2;
            switch (escape) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t c = hex4(p);
                p += 4;
                if (c >= 0xD800 && c <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                    const char32_t low = hex4(p + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                        p += 6;
                    }
                }
                // A half without its partner has no UTF-8 form, so the replacement character takes
                // its place.
                appendUtf8(c >= 0xD800 && c <= 0xDFFF ? char32_t(0xFFFD) : c, out);
                break;
            }
            default: out += escape; break; // " \\ /
            }
        }
        ++p; // the closing quote
    };

    // Open collections are kept on this stack instead of in recursive calls, innermost last.
    std::vector<Open> stack;
    YamlNode::Ptr root;
    const auto attach = [&](YamlNode::Ptr node) { return attachNode(stack, root, std::move(node)); };

    for (;;) {
        skipSpace();
        if (p >= end)
            break;
        const char c = *p;
        // Separators can be skipped because the grammar has already been checked: in an object,
        // attachNode tells keys from values by whether a key is pending.
        if (c == ',' || c == ':') {
            ++p;
            continue;
        }
        if (c == '{' || c == '[') {
            if (int(stack.size()) >= maxDepth)
                return structureFailure();
            auto node = std::make_shared<YamlNode>();
            node->type = c == '[' ? YamlNode::Type::sequence : YamlNode::Type::mapping;
            node->style = YamlNode::Style::flow;
            stack.push_back(Open{node, std::nullopt, std::nullopt, {}});
            ++p;
            continue;
        }
        if (c == '}' || c == ']') {
            ++p;
            if (stack.empty())
                return structureFailure();
            // The collection leaves the stack before it is attached, so that attachNode finds its
            // parent on top, or an empty stack for the root.
            Open done = std::move(stack.back());
            stack.pop_back();
            if (!attach(std::move(done.node)))
                return structureFailure();
            continue;
        }
        auto node = std::make_shared<YamlNode>();
        node->type = YamlNode::Type::scalar;
        if (c == '"') {
            node->style = YamlNode::Style::doubleQuoted;
            readString(node->text);
        } else {
            node->style = YamlNode::Style::plain;
            const char *start = p;
            // A number or literal runs up to the next bracket, comma, colon or space. Its spelling
            // is kept, so 1.50 or a number with thirty digits is not rounded on the way through.
            while (p < end && std::string_view("{}[],: \t\r\n").find(*p) == std::string_view::npos)
                ++p;
            node->text.assign(start, p);
        }
        // Every scalar costs 1 plus 1 for each full 64 bytes, so 200 bytes cost 4. Long texts
        // repeated by aliases thus weigh more than short ones.
        node->cost = 1 + node->text.size() / 64;
        // The reader in checkJSON accepts an object that repeats a key; this step is what refuses
        // {"a":1,"a":2}.
        if (!attach(std::move(node)))
            return structureFailure();
    }
    if (!root || !stack.empty())
        return emptyFailure();
    return root;
}

} // namespace

ParseResult parse(const QString &text, Kind kind)
{
    if (kind == Kind::json) {
        // Must come first: parseCheckedJSON assumes valid grammar, and the position of a mistake
        // is known only here.
        if (auto problem = checkJSON(text))
            return *problem;
        return parseCheckedJSON(text.toUtf8());
    }
    if (isBlankLine(text))
        return emptyFailure();

    // libyaml keeps a pointer to these bytes instead of copying them, so they must outlive the
    // parser. Declared before it, they are destroyed after it.
    const QByteArray utf8 = text.toUtf8();
    Parser p;
    yaml_parser_set_input_string(&p.parser, reinterpret_cast<const unsigned char *>(utf8.constData()),
                                 size_t(utf8.size()));
    yaml_parser_set_encoding(&p.parser, YAML_UTF8_ENCODING);

    // Finished nodes by anchor name. An anchor defined again replaces the earlier one for the
    // aliases that follow, as YAML requires.
    std::map<std::string, YamlNode::Ptr> anchors;
    std::vector<Open> stack;
    YamlNode::Ptr root;
    int documents = 0;
    // The running total of what aliases have added. Nodes written out in the text are not counted
    // here.
    quint64 cost = 0;

    // Adds a finished node to its parent; false when the text breaks a rule or a limit.
    std::optional<FormatFailure> problem;
    auto attach = [&](YamlNode::Ptr node, const std::optional<std::string> &anchor) -> bool {
        // Must happen before the next step, which moves the node away.
        if (anchor)
            anchors[*anchor] = node;
        if (attachNode(stack, root, std::move(node)))
            return true;
        problem = structureFailure(); // too deep, or a key occurs twice
        return false;
    };

    Event event;
    for (;;) {
        // The next parse call overwrites the event without freeing it, so the previous one has to
        // be released first.
        event.release();
        if (!yaml_parser_parse(&p.parser, &event.event))
            return fromYamlError(p.parser);
        event.held = true;
        const yaml_event_t &e = event.event;
        switch (e.type) {
        case YAML_STREAM_END_EVENT:
            // A text of comments alone is not blank but yields no document, so it is reported as
            // empty here.
            if (documents == 0 || !root)
                return emptyFailure();
            return root;
        case YAML_DOCUMENT_START_EVENT:
            // One tree can hold one document, so a second one is an error, placed where it starts.
            if (++documents > 1)
                return positioned(QStringLiteral("but found another document"), e.start_mark);
            break;
        case YAML_ALIAS_EVENT: {
            const std::string name(reinterpret_cast<const char *>(e.data.alias.anchor));
            const auto found = anchors.find(name);
            if (found == anchors.end())
                return positioned(QStringLiteral("found undefined alias"), e.start_mark);
            // Input nodes are bounded by the text; what aliases add is bounded here.
            cost += found->second->cost;
            if (cost > maxExpandedNodes)
                return structureFailure();
            // The node is shared, not copied, so the same node can have several parents. A
            // finished node must therefore not be changed.
            if (!attach(found->second, std::nullopt))
                return *problem;
            break;
        }
        case YAML_SCALAR_EVENT: {
            auto node = std::make_shared<YamlNode>();
            node->type = YamlNode::Type::scalar;
            // Uses the length libyaml reports, since a scalar may contain a NUL that would cut off
            // a C string.
            node->text.assign(reinterpret_cast<const char *>(e.data.scalar.value), e.data.scalar.length);
            node->tag = tagOf(e.data.scalar.tag);
            node->style = scalarStyle(e.data.scalar.style);
            node->cost = 1 + node->text.size() / 64;
            if (!attach(node, tagOf(e.data.scalar.anchor)))
                return *problem;
            break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
            // Checked before the collection is pushed, so the stack never holds more than maxDepth
            // entries.
            if (int(stack.size()) >= maxDepth)
                return structureFailure();
            auto node = std::make_shared<YamlNode>();
            const bool sequence = e.type == YAML_SEQUENCE_START_EVENT;
            node->type = sequence ? YamlNode::Type::sequence : YamlNode::Type::mapping;
            node->tag = tagOf(sequence ? e.data.sequence_start.tag : e.data.mapping_start.tag);
            node->style = sequence ? collectionStyle(e.data.sequence_start.style, YAML_BLOCK_SEQUENCE_STYLE,
                                                     YAML_FLOW_SEQUENCE_STYLE)
                                   : collectionStyle(e.data.mapping_start.style, YAML_BLOCK_MAPPING_STYLE,
                                                     YAML_FLOW_MAPPING_STYLE);
            stack.push_back(Open{node, tagOf(sequence ? e.data.sequence_start.anchor : e.data.mapping_start.anchor),
                                 std::nullopt, {}});
            break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
            // Taken off the stack first, so that attach sees the parent on top. Only now is the
            // anchor registered, with its node complete.
            Open done = std::move(stack.back());
            stack.pop_back();
            if (!attach(std::move(done.node), done.anchor))
                return *problem;
            break;
        }
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------- scalars

ScalarType resolve(std::string_view text)
{
    // The order is part of the result: 12 also matches the float pattern, so integers are tested
    // first. What matches nothing is a string.
    if (matches(0, text))
        return ScalarType::boolean;
    if (matches(1, text))
        return ScalarType::integer;
    if (matches(2, text))
        return ScalarType::floating;
    if (text == "<<")
        return ScalarType::merge;
    if (matches(3, text))
        return ScalarType::null;
    if (matches(4, text))
        return ScalarType::timestamp;
    if (text == "=")
        return ScalarType::value;
    return ScalarType::string;
}

// Follows the JSON grammar strictly, so that a text it accepts can be written out unchanged. It
// refuses forms YAML allows, such as +1, .5, 1. and 017.
bool isJsonNumber(std::string_view t)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    // Steps over a run of digits; false when there was none.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        return i > start;
    };
    if (i < n && t[i] == '-')
        ++i;
    if (i >= n)
        return false;
    // After a leading 0 no further digit is taken, so 017 stops at index 1 and fails the final
    // test that the whole text was used.
    if (t[i] == '0')
        ++i;
    else if (t[i] >= '1' && t[i] <= '9')
        digits();
    else
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

namespace {

// Base-60 groups "a:b:c" of a float, each read by `read`.
template <typename T, typename Read>
std::optional<T> sexagesimal(std::string_view digits, Read read)
{
    // Works from left to right, multiplying by 60 for each group: 1:30.5 gives 1, then 1 * 60 +
    // 30.5 = 90.5. An empty or unreadable group makes the whole value fail.
    T value = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = digits.find(':', start);
        const auto part = read(digits.substr(start, colon == std::string_view::npos ? digits.npos : colon - start));
        if (!part)
            return std::nullopt;
        value = value * 60 + *part;
        if (colon == std::string_view::npos)
            return value;
        start = colon + 1;
    }
}

} // namespace

// Reads the integer forms of YAML 1.1: 1_000 is 1000, 0x1F is 31, 017 is octal 15 and 1:30 is 90.
// No value means the text is not an integer or does not fit in 64 signed bits.
std::optional<qint64> integerValue(std::string_view text)
{
    const std::string cleaned = removeUnderscores(text);
    std::string_view t = cleaned;
    if (t == "0")
        return 0;
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t == "0")
        return 0;
    // Reads a magnitude without a sign. 2^63 itself has no positive qint64, so it is returned as
    // the minimum value, a marker that the code below has to interpret together with the sign.
    auto parse = [](std::string_view digits, int base) -> std::optional<qint64> {
        if (digits.empty())
            return std::nullopt;
        unsigned long long value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (ec != std::errc() || end != digits.data() + digits.size() || value > quint64(1) << 63)
            return std::nullopt;
        return qint64(value == quint64(1) << 63 ? std::numeric_limits<qint64>::min() : qint64(value));
    };
    std::optional<qint64> magnitude;
    // The prefixes with a letter must be tested before the bare 0, which would otherwise treat the
    // x, b or o as an octal digit.
    if (t.starts_with("0x"))
        magnitude = parse(t.substr(2), 16);
    else if (t.starts_with("0b"))
        magnitude = parse(t.substr(2), 2);
    else if (t.starts_with("0o"))
        magnitude = parse(t.substr(2), 8);
    else if (t.starts_with("0"))
        magnitude = parse(t.substr(1), 8);
    else if (t.find(':') != std::string_view::npos) {
        // Checked: twelve groups already pass 2^63, and the value must not wrap.
        constexpr quint64 limit = quint64(1) << 63;
        quint64 value = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t colon = t.find(':', start);
            const auto part = parse(t.substr(start, colon == std::string_view::npos ? t.npos : colon - start), 10);
            if (!part)
                return std::nullopt;
            // Turns the marker for 2^63 back into the real magnitude before calculating with it.
            const quint64 digits = *part == std::numeric_limits<qint64>::min() ? limit : quint64(*part);
            if (__builtin_mul_overflow(value, quint64(60), &value) || __builtin_add_overflow(value, digits, &value)
                || value > limit)
                return std::nullopt;
            if (colon == std::string_view::npos)
                break;
            start = colon + 1;
        }
        magnitude = value == limit ? std::numeric_limits<qint64>::min() : qint64(value);
    } else
        magnitude = parse(t, 10);
    if (!magnitude)
        return std::nullopt;
    // The marker is valid only with a minus sign: -0x8000000000000000 is the smallest qint64,
    // while the same digits without the sign are too large and give no value.
    if (*magnitude == std::numeric_limits<qint64>::min())
        return negative ? magnitude : std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

// Takes the sign off first, so that the padding below sees the point at the front: -.5 becomes .5,
// then 0.5, and is negated at the end.
std::optional<double> floatValue(std::string_view text)
{
    std::string cleaned = removeUnderscores(text);
    std::string_view t = cleaned;
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    double value = 0;
    if (t == ".inf" || t == ".Inf" || t == ".INF") {
        value = std::numeric_limits<double>::infinity();
    } else if (t == ".nan" || t == ".NaN" || t == ".NAN") {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        auto read = [](std::string_view digits) -> std::optional<double> {
            if (digits.empty())
                return std::nullopt;
            double v = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // A number too large for a double, such as +1e999, counts as infinity. scalarJSON
            // accepts finite values only and writes the original text as a string instead.
            if (ec == std::errc::result_out_of_range)
                return std::numeric_limits<double>::infinity();
            if (ec != std::errc() || end != digits.data() + digits.size())
                return std::nullopt;
            return v;
        };
        std::string padded(t);
        // from_chars wants a digit on both sides of the point.
        if (!padded.empty() && padded.front() == '.')
            padded.insert(padded.begin(), '0');
        if (padded.find(':') != std::string::npos) {
            const auto v = sexagesimal<double>(padded, read);
            if (!v)
                return std::nullopt;
            value = *v;
        } else {
            const auto e = padded.find_first_of("eE");
            // Puts a digit between the point and the exponent: 1.e5 becomes 1.0e5.
            if (e != std::string::npos && e > 0 && padded[e - 1] == '.')
                padded.insert(e, "0");
            if (!padded.empty() && padded.back() == '.')
                padded += '0';
            const auto v = read(padded);
            if (!v)
                return std::nullopt;
            value = *v;
        }
    }
    return negative ? -value : value;
}

void quoteJSON(std::string_view text, std::string &out)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Without the unsigned type, the bytes of non-ASCII characters could be negative, pass the
        // test for control characters below and be escaped one by one.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

namespace {

// Literal and folded blocks count as quoted: in all four styles the text is a string, even if it
// looks like a number.
bool isQuotedStyle(YamlNode::Style style)
{
    return style == YamlNode::Style::singleQuoted || style == YamlNode::Style::doubleQuoted ||
           style == YamlNode::Style::literal || style == YamlNode::Style::folded;
}

// The type an explicit tag names; none for a tag that is not one of the core types.
std::optional<ScalarType> taggedType(const std::string &tag)
{
    static const std::map<std::string, ScalarType> types = {
        {"tag:yaml.org,2002:bool", ScalarType::boolean}, {"tag:yaml.org,2002:int", ScalarType::integer},
        {"tag:yaml.org,2002:float", ScalarType::floating}, {"tag:yaml.org,2002:null", ScalarType::null},
        {"tag:yaml.org,2002:str", ScalarType::string},
    };
    const auto found = types.find(tag);
    if (found == types.end())
        return std::nullopt;
    return found->second;
}

// Without a precision, std::to_chars gives the shortest digits that read back as the same double,
// so 0.1 stays 0.1. The buffer is larger than that form can get.
void appendShortest(double value, std::string &out)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc())
        out.append(buffer, end);
}

} // namespace

std::string scalarJSON(const YamlNode &node)
{
    std::string out;
    // A quoted "12" or "yes" must stay a string, so the style is tested before the text is looked
    // at.
    if (isQuotedStyle(node.style)) {
        quoteJSON(node.text, out);
        return out;
    }
    ScalarType type = ScalarType::string;
    if (node.tag) {
        const auto tagged = taggedType(*node.tag);
        // A tag outside the core types says nothing JSON could express, so the text becomes a
        // string: !color 12 is written as "12".
        type = tagged.value_or(ScalarType::string);
    } else {
        // A JSON number is an integer or a float either way and is written as it stands.
        if (isJsonNumber(node.text))
            return node.text;
        // An empty text resolves to null, so a YAML key without a value gets null in JSON.
        type = resolve(node.text);
    }
    switch (type) {
    case ScalarType::null:
        return "null";
    case ScalarType::boolean: {
        const std::string l = lower(node.text);
        return l == "true" || l == "yes" || l == "on" ? "true" : "false";
    }
    case ScalarType::integer:
        // Reached by tagged scalars only, since an untagged JSON number was returned above. The
        // conversion below is for the other spellings, such as 017, which is written as 15.
        if (isJsonNumber(node.text))
            return node.text;
        if (const auto value = integerValue(node.text))
            return std::to_string(*value);
        break;
    case ScalarType::floating:
        if (isJsonNumber(node.text))
            return node.text;
        // JSON has no form for infinity or NaN, so .inf leaves the switch and is written as the
        // string ".inf".
        if (const auto value = floatValue(node.text); value && std::isfinite(*value)) {
            appendShortest(*value, out);
            return out;
        }
        break;
    default:
        break;
    }
    // The common way out for strings and for numbers that could not be converted: the original
    // text is kept, in quotes.
    quoteJSON(node.text, out);
    return out;
}

void writeJSON(const YamlNode &node, bool pretty, int indent, int depth, std::string &out)
{
    // A negative value would turn into a huge count when cast to size_t in pad.
    indent = std::max(0, indent);
    const char *separator = pretty ? ": " : ":";
    // Here `level` is the nesting level of the line: with an indent of 2, a value inside an array
    // inside the root object is on level 2 and gets 4 spaces. Minified output gets none.
    auto pad = [&](int level) {
        if (pretty)
            out.append(std::size_t(indent) * std::size_t(level), ' ');
    };
    // `count` members between `open` and `close`, one a line when pretty; `member` writes one.
    auto members = [&](char open, char close, std::size_t count, auto member) {
        out += open;
        if (count == 0) {
            out += close;
            // An empty collection stays on one line as {} or [], in pretty output too.
            return;
        }
        if (pretty)
            out += '\n';
        for (std::size_t i = 0; i < count; ++i) {
            pad(depth + 1);
            member(i);
            if (i + 1 < count)
                out += ',';
            if (pretty)
                out += '\n';
        }
        pad(depth);
        out += close;
    };
    switch (node.type) {
    case YamlNode::Type::mapping:
        members('{', '}', node.pairs.size(), [&](std::size_t i) {
            const auto &[key, value] = node.pairs[i];
            // JSON keys must be strings, so a scalar key is quoted with its source text: 1 becomes
            // "1", and yes stays "yes" instead of turning into true.
            quoteJSON(key->type == YamlNode::Type::scalar ? std::string_view(key->text) : std::string_view(), out);
            out += separator;
            // Shared nodes are written out in full at every place they occur. The recursion goes
            // no deeper than the tree, whose depth the readers limit.
            writeJSON(*value, pretty, indent, depth + 1, out);
        });
        return;
    case YamlNode::Type::sequence:
        members('[', ']', node.items.size(),
                [&](std::size_t i) { writeJSON(*node.items[i], pretty, indent, depth + 1, out); });
        return;
    case YamlNode::Type::scalar:
        out += scalarJSON(node);
        return;
    }
}

// ---------------------------------------------------------------- YAML writing

namespace {

// Tells whether a quoted string may lose its quotes and still be read back as the same string. abc
// may; 12, yes and the empty text may not, since they would resolve to another type.
bool plainAllowed(const std::string &text)
{
    static const std::string indicators = " -?:,[]{}#&*!|>'\"%@`";
    if (text.empty() || indicators.find(text.front()) != std::string::npos)
        return false;
    // A colon with a space would start a mapping value, a space with # a comment, and a space at
    // the end would be lost on reading.
    if (text.find(": ") != std::string::npos || text.find(" #") != std::string::npos || text.back() == ' ')
        return false;
    return resolve(text) == ScalarType::string;
}

yaml_scalar_style_t outputStyle(const YamlNode &node)
{
    switch (node.style) {
    case YamlNode::Style::singleQuoted:
    case YamlNode::Style::doubleQuoted:
        // Tested first, because a plain or quoted scalar would have to fold or escape its line
        // breaks, while a literal block shows them as lines.
        if (node.text.find('\n') != std::string::npos)
            return YAML_LITERAL_SCALAR_STYLE;
        if (plainAllowed(node.text))
            return YAML_PLAIN_SCALAR_STYLE;
        return node.style == YamlNode::Style::singleQuoted ? YAML_SINGLE_QUOTED_SCALAR_STYLE
                                                           : YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    case YamlNode::Style::plain:
        return YAML_PLAIN_SCALAR_STYLE;
    case YamlNode::Style::literal:
        return YAML_LITERAL_SCALAR_STYLE;
    case YamlNode::Style::folded:
        return YAML_FOLDED_SCALAR_STYLE;
    default:
        return YAML_ANY_SCALAR_STYLE;
    }
}

// Ties the libyaml emitter to a scope and collects its output. The emitter is given a pointer to
// this object for its write calls, so the object must stay where it is while in use.
struct Emitter
{
    yaml_emitter_t emitter;
    std::string out;
    Emitter() { yaml_emitter_initialize(&emitter); }
    ~Emitter() { yaml_emitter_delete(&emitter); }
    // Called by libyaml for each full buffer and on flush, with the pointer given to
    // yaml_emitter_set_output. Returning 1 reports success.
    static int write(void *data, unsigned char *buffer, size_t size)
    {
        static_cast<Emitter *>(data)->out.append(reinterpret_cast<const char *>(buffer), size);
        return 1;
    }
};

// libyaml takes pointers to non-const characters but copies the string, so casting const away
// changes nothing. Null means that there is no tag.
yaml_char_t *chars(const std::optional<std::string> &text)
{
    return text ? reinterpret_cast<yaml_char_t *>(const_cast<char *>(text->c_str())) : nullptr;
}

// Emits a node and everything below it. yaml_emitter_emit takes over the event even when it fails,
// so no event is deleted here.
bool emitNode(yaml_emitter_t *emitter, const YamlNode &node)
{
    yaml_event_t event;
    // libyaml requires a tag or the permission to leave it out. Without a tag the flag is 1; with
    // one it is 0, so that the tag is written.
    const int implicit = node.tag ? 0 : 1;
    switch (node.type) {
    case YamlNode::Type::scalar:
        if (!yaml_scalar_event_initialize(&event, nullptr, chars(node.tag),
                                          reinterpret_cast<yaml_char_t *>(const_cast<char *>(node.text.data())),
                                          int(node.text.size()), implicit, implicit, outputStyle(node)))
            return false;
        return yaml_emitter_emit(emitter, &event);
    // No anchor is passed for any node, so a node reached through aliases is written in full each
    // time. The limit on expansion in parse keeps this output bounded.
    case YamlNode::Type::sequence:
        if (!yaml_sequence_start_event_initialize(
                &event, nullptr, chars(node.tag), implicit,
                node.style == YamlNode::Style::flow    ? YAML_FLOW_SEQUENCE_STYLE
                : node.style == YamlNode::Style::block ? YAML_BLOCK_SEQUENCE_STYLE
                                                       : YAML_ANY_SEQUENCE_STYLE) ||
            !yaml_emitter_emit(emitter, &event))
            return false;
        for (const auto &item : node.items) {
            if (!emitNode(emitter, *item))
                return false;
        }
        return yaml_sequence_end_event_initialize(&event) && yaml_emitter_emit(emitter, &event);
    case YamlNode::Type::mapping:
        if (!yaml_mapping_start_event_initialize(
                &event, nullptr, chars(node.tag), implicit,
                node.style == YamlNode::Style::flow    ? YAML_FLOW_MAPPING_STYLE
                : node.style == YamlNode::Style::block ? YAML_BLOCK_MAPPING_STYLE
                                                       : YAML_ANY_MAPPING_STYLE) ||
            !yaml_emitter_emit(emitter, &event))
            return false;
        // Emits key and value in turn; libyaml pairs them by order alone. Unlike in JSON, a key
        // may be a collection here.
        for (const auto &[key, value] : node.pairs) {
            if (!emitNode(emitter, *key) || !emitNode(emitter, *value))
                return false;
        }
        return yaml_mapping_end_event_initialize(&event) && yaml_emitter_emit(emitter, &event);
    }
    return false;
}

} // namespace

EmitResult emitYAML(const YamlNode &node)
{
    Emitter e;
    yaml_emitter_set_output(&e.emitter, &Emitter::write, &e);
    yaml_emitter_set_indent(&e.emitter, 2);
    // A negative width means no limit, so long plain and quoted texts are not broken across lines.
    yaml_emitter_set_width(&e.emitter, -1);
    // Writes non-ASCII characters as they are instead of as escapes.
    yaml_emitter_set_unicode(&e.emitter, 1);
    yaml_emitter_set_break(&e.emitter, YAML_LN_BREAK);
    yaml_event_t event;
    // libyaml accepts events in this order only: stream start, document start, the nodes, document
    // end, stream end. The chain stops at the first failure. The flags of 1 make the document
    // markers implicit, so no --- is written at the top.
    const bool ok = yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING) &&
                    yaml_emitter_emit(&e.emitter, &event) &&
                    yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1) &&
                    yaml_emitter_emit(&e.emitter, &event) && emitNode(&e.emitter, node) &&
                    yaml_document_end_event_initialize(&event, 1) && yaml_emitter_emit(&e.emitter, &event) &&
                    yaml_stream_end_event_initialize(&event) && yaml_emitter_emit(&e.emitter, &event) &&
                    yaml_emitter_flush(&e.emitter);
    if (!ok)
        return failure(jsonYamlText("无法输出 YAML"));
    // A member of a local object is not moved on return by itself; without std::move the whole
    // output would be copied.
    return std::move(e.out);
}

} // namespace JsonYaml
