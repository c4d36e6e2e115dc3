#include "InlineMarkdown.h"

#include <QRegularExpression>
#include <QUrl>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace InlineMarkdown {
namespace {

// A link's destination or title longer than this is text: the scan after each "](" stays short.
constexpr qsizetype kLongestDestination = 2048;
// How far back a closing delimiter looks for its opener; with the per-kind floors below the
// walk is short anyway, this caps the worst case.
constexpr int kLongestLookBack = 256;
constexpr int kDeepestParentheses = 32;

enum class Tag : quint8 { bold, italic, strike, link };

struct TagMark
{
    Tag tag;
    QString href; // opening link tags only
};

struct Node
{
    enum class Kind : quint8 { text, code, delimiter, bracket, linkEnd, autolink, lineBreak, image };
    Kind kind = Kind::text;
    QString text;  // text, code content, bracket literal, autolink address, image description
    QChar ch;      // delimiter character
    int count = 0; // delimiter characters still unmatched
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    int prevDelim = -1;
    int nextDelim = -1;
    int skipTo = -1;                  // an image: the first node after it
    std::vector<TagMark> closeTags;   // rendered before the literal, in order
    std::vector<TagMark> openTags;    // rendered after the literal, last added outermost
};

bool isAsciiPunct(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2f) || (u >= 0x3a && u <= 0x40) || (u >= 0x5b && u <= 0x60) || (u >= 0x7b && u <= 0x7e);
}

bool isSpace(QChar c)
{
    return c == u'\n' || c == u'\t' || c == u'\r' || c.category() == QChar::Separator_Space;
}

// Chinese, Japanese and Korean characters (wide, fullwidth or halfwidth forms that are not
// emoji, and Hangul): beside a delimiter they count as spaces and punctuation do, since these
// languages put no space around emphasis.
bool isCjk(char32_t c)
{
    const auto width = UEastAsianWidth(u_getIntPropertyValue(UChar32(c), UCHAR_EAST_ASIAN_WIDTH));
    if ((width == U_EA_WIDE || width == U_EA_FULLWIDTH || width == U_EA_HALFWIDTH)
        && !u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HANGUL;
}

// Punctuation and symbols (£, €, +), as emphasis flanking counts them.
bool isPunct(char32_t c)
{
    if (c < 0x80)
        return isAsciiPunct(QChar(char16_t(c)));
    const auto category = QChar::category(c);
    return (category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other)
           || (category >= QChar::Symbol_Math && category <= QChar::Symbol_Other);
}

// What lies on one side of a delimiter run, as the flanking rules ask it.
struct Side
{
    bool space = false;
    bool punct = false;       // any punctuation or symbol
    bool latinPunct = false;  // punctuation that is not a CJK character
    bool cjk = false;
    bool ideographicVariation = false;
};

Side sideOf(char32_t c)
{
    Side side;
    side.space = c == u'\n' || c == u'\t' || c == u'\r' || QChar::category(c) == QChar::Separator_Space;
    side.punct = isPunct(c);
    side.cjk = isCjk(c);
    side.latinPunct = side.punct && !side.cjk;
    return side;
}

// The character before `i`; a variation selector after it counts as that character, and an
// ideographic one as a CJK mark of its own. The start of the text is a space.
Side sideBefore(const QString &s, qsizetype i)
{
    const auto before = [&](qsizetype at, qsizetype &start) -> char32_t {
        if (at >= 2 && s[at - 1].isLowSurrogate() && s[at - 2].isHighSurrogate()) {
            start = at - 2;
            return QChar::surrogateToUcs4(s[at - 2], s[at - 1]);
        }
        start = at - 1;
        return s[at - 1].unicode();
    };
    if (i <= 0) {
        Side side;
        side.space = true;
        return side;
    }
    qsizetype start = i;
    const char32_t c = before(i, start);
    if (c >= 0xE0100 && c <= 0xE01EF) {
        Side side;
        side.ideographicVariation = true;
        return side;
    }
    if (c >= 0xFE00 && c <= 0xFE0E && start > 0) {
        Side side = sideOf(before(start, start));
        side.space = false;
        return side;
    }
    return sideOf(c);
}

Side sideAfter(const QString &s, qsizetype j)
{
    if (j >= s.size()) {
        Side side;
        side.space = true;
        return side;
    }
    if (s[j].isHighSurrogate() && j + 1 < s.size() && s[j + 1].isLowSurrogate())
        return sideOf(QChar::surrogateToUcs4(s[j], s[j + 1]));
    return sideOf(s[j].unicode());
}

// Characters of an e-mail address's local part.
bool isAtext(QChar c)
{
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'+' || c == u'-' || c == u'.' || c == u'_';
}

bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// An address of CommonMark's e-mail autolinks: no backslash, no space, labels of letters,
// digits and inner hyphens.
bool isEmailAddress(QStringView address)
{
    static const QRegularExpression form(QStringLiteral(
        "^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
        "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
    return form.match(address).hasMatch();
}

// The host of a web address as it is written: after "//", before the path, without the user
// and the port.
QStringView writtenHost(QStringView href)
{
    qsizetype start = href.indexOf(u"//");
    if (start < 0)
        return {};
    start += 2;
    qsizetype end = start;
    while (end < href.size() && !QStringView(u"/?#\\").contains(href[end]))
        ++end;
    QStringView authority = href.mid(start, end - start);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.startsWith(u'['))
        return authority.left(authority.indexOf(u']') + 1);
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0)
        authority = authority.left(colon);
    return authority;
}

// A label a browser reads as a number: decimal digits, or "0x" and hexadecimal ones.
bool isNumberLabel(QStringView label)
{
    const bool hex = label.startsWith(u"0x", Qt::CaseInsensitive);
    const QStringView digits = hex ? label.mid(2) : label;
    const QStringView allowed = hex ? QStringView(u"0123456789abcdefABCDEF") : QStringView(u"0123456789");
    return (hex || !digits.isEmpty())
           && std::all_of(digits.begin(), digits.end(), [&](QChar c) { return allowed.contains(c); });
}

// A browser reads a host whose last label is a number (2130706433, 0x7f.1, 1.2) as an IPv4
// address; only four decimal parts from 0 to 255 read as they are written.
bool numericHostReadAsWritten(QStringView host)
{
    const QStringView name = host.endsWith(u'.') ? host.chopped(1) : host;
    if (!isNumberLabel(name.mid(name.lastIndexOf(u'.') + 1)))
        return true;
    static const QRegularExpression dotted(
        QStringLiteral("^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return dotted.match(host).hasMatch();
}

// A link is written as an anchor only where it opens what its text says: http, https and
// mailto, and for the web the host written, never one QUrl or a browser would read otherwise
// (http://2130706433 is 127.0.0.1 to both).
bool allowedLink(const QString &href)
{
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return false;
    if (scheme == u"mailto")
        return true;
    if (scheme != u"http" && scheme != u"https")
        return false;
    if (!href.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive))
        return false;
    const QStringView host = writtenHost(href);
    if (host.isEmpty() || !numericHostReadAsWritten(host))
        return false;
    if (host.startsWith(u'['))
        return host.mid(1, host.size() - 2).compare(url.host(), Qt::CaseInsensitive) == 0;
    const QByteArray written = QUrl::toAce(host.toString());
    return !written.isEmpty() && QString::fromLatin1(written) == url.host(QUrl::EncodeUnicode);
}

void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
}

QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunct(text[i + 1]))
            ++i;
        out += text[i];
    }
    return out;
}

int delimiterKey(const Node &closer)
{
    const int kind = closer.ch == u'*' ? 0 : closer.ch == u'_' ? 1 : 2;
    return kind * 6 + (closer.canOpen ? 3 : 0) + closer.original % 3;
}

class Parser
{
public:
    explicit Parser(const QString &text)
        : s(text)
    {
        indexBacktickRuns();
        run();
    }

    QString html() const;
    QString plain() const { return plainRange(0, int(nodes.size())); }

private:
    struct Opener
    {
        int node;
        int delimBottom;
        bool image;
    };
    struct Destination
    {
        qsizetype end;
        QString href;
    };

    const QString &s;
    std::vector<Node> nodes;
    QString pending;
    int delimHead = -1;
    int delimTail = -1;
    std::vector<Opener> brackets;
    struct NameRun
    {
        qsizetype end = -1;
        bool lastLabelsUnderscored = false;
    };
    NameRun wwwRun; // the run of name characters the last "www." began
    std::unordered_map<qsizetype, std::vector<qsizetype>> runsByLength;
    std::unordered_map<qsizetype, size_t> runCursor;

    void indexBacktickRuns();
    void run();
    int add(Node node);
    void flush();
    qsizetype codeSpan(qsizetype i);
    qsizetype delimiterRun(qsizetype i);
    qsizetype closeBracket(qsizetype i);
    std::optional<Destination> destination(qsizetype p) const;
    qsizetype angleAutolink(qsizetype i);
    qsizetype bareUrl(qsizetype i);
    qsizetype bareEmail(qsizetype i);
    void processEmphasis(int bottom);
    void removeDelimiter(int index);
    void truncateDelimiters(int bottom);
    int next(int index) const { return nodes[size_t(index)].skipTo > index ? nodes[size_t(index)].skipTo : index + 1; }
    QString plainRange(int from, int to) const;
};

void Parser::indexBacktickRuns()
{
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] != u'`') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < s.size() && s[j] == u'`')
            ++j;
        runsByLength[j - i].push_back(i);
        i = j;
    }
}

void Parser::run()
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (isAtext(c) && (i == 0 || (!isAtext(s[i - 1]) && s[i - 1] != u'/'))) {
            const qsizetype end = bareEmail(i);
            if (end > i) {
                i = end;
                continue;
            }
        }
        switch (c.unicode()) {
        case u'\\':
            if (i + 1 < n && isAsciiPunct(s[i + 1])) {
                pending += s[i + 1];
                i += 2;
                continue;
            }
            if (i + 1 < n && s[i + 1] == u'\n') {
                Node br;
                br.kind = Node::Kind::lineBreak;
                add(std::move(br));
                i += 2;
                continue;
            }
            break;
        case u'`':
            i = codeSpan(i);
            continue;
        case u'*':
        case u'_':
        case u'~':
            i = delimiterRun(i);
            continue;
        case u'[': {
            Node b;
            b.kind = Node::Kind::bracket;
            b.text = QStringLiteral("[");
            const int index = add(std::move(b));
            brackets.push_back({index, delimTail, false});
            ++i;
            continue;
        }
        case u'!':
            if (i + 1 < n && s[i + 1] == u'[') {
                Node b;
                b.kind = Node::Kind::bracket;
                b.text = QStringLiteral("![");
                const int index = add(std::move(b));
                brackets.push_back({index, delimTail, true});
                i += 2;
                continue;
            }
            break;
        case u']':
            i = closeBracket(i);
            continue;
        case u'<': {
            const qsizetype end = angleAutolink(i);
            if (end > i) {
                i = end;
                continue;
            }
            break;
        }
        case u'\n': {
            Node br;
            br.kind = Node::Kind::lineBreak;
            add(std::move(br));
            ++i;
            continue;
        }
        case u'h':
        case u'H':
        case u'w':
        case u'W': {
            const qsizetype end = bareUrl(i);
            if (end > i) {
                i = end;
                continue;
            }
            break;
        }
        default:
            break;
        }
        pending += c;
        ++i;
    }
    flush();
    processEmphasis(-1);
}

void Parser::flush()
{
    if (pending.isEmpty())
        return;
    Node t;
    t.text = std::move(pending);
    pending = QString();
    nodes.push_back(std::move(t));
}

int Parser::add(Node node)
{
    flush();
    nodes.push_back(std::move(node));
    return int(nodes.size() - 1);
}

qsizetype Parser::codeSpan(qsizetype i)
{
    qsizetype j = i;
    while (j < s.size() && s[j] == u'`')
        ++j;
    const qsizetype length = j - i;
    // The next run of the same length closes the span; cursors only move forward.
    qsizetype close = -1;
    if (auto it = runsByLength.find(length); it != runsByLength.end()) {
        size_t &cursor = runCursor[length];
        while (cursor < it->second.size() && it->second[cursor] < j)
            ++cursor;
        if (cursor < it->second.size())
            close = it->second[cursor];
    }
    if (close < 0) {
        pending += QStringView(s).mid(i, length);
        return j;
    }
    QString content = s.mid(j, close - j);
    content.replace(u'\n', u' ');
    if (content.size() >= 2 && content.front() == u' ' && content.back() == u' '
        && std::any_of(content.begin(), content.end(), [](QChar c) { return c != u' '; }))
        content = content.mid(1, content.size() - 2);
    Node code;
    code.kind = Node::Kind::code;
    code.text = content;
    add(std::move(code));
    return close + length;
}

qsizetype Parser::delimiterRun(qsizetype i)
{
    const QChar c = s[i];
    qsizetype j = i;
    while (j < s.size() && s[j] == c)
        ++j;
    const qsizetype length = j - i;
    // CommonMark's flanking rules, where a CJK character outside the run counts as a space or
    // punctuation would, and CJK punctuation inside it as a letter: "价格**¥100**" and
    // "**加粗，**后面" are bold. Text without CJK reads as CommonMark has it. Tildes beside the
    // run are looked past, as GitHub's strikethrough has it: "**hi~**there" is bold.
    qsizetype before = i, after = j;
    while (before > 0 && s[before - 1] == u'~')
        --before;
    while (after < s.size() && s[after] == u'~')
        ++after;
    const Side b = sideBefore(s, before), a = sideAfter(s, after);
    const bool left = !a.space && (!a.latinPunct || b.space || b.latinPunct || b.cjk || b.ideographicVariation);
    const bool right = !b.space && (!b.latinPunct || a.space || a.latinPunct || a.cjk);
    bool canOpen = left, canClose = right;
    if (c == u'_') {
        canOpen = left && (!right || b.punct);
        canClose = right && (!left || a.punct);
    }
    if ((c == u'~' && length > 2) || (!canOpen && !canClose)) {
        pending += QStringView(s).mid(i, length);
        return j;
    }
    Node d;
    d.kind = Node::Kind::delimiter;
    d.ch = c;
    d.count = d.original = int(std::min<qsizetype>(length, 1 << 20));
    d.canOpen = canOpen;
    d.canClose = canClose;
    d.prevDelim = delimTail;
    const int index = add(std::move(d));
    if (delimTail >= 0)
        nodes[size_t(delimTail)].nextDelim = index;
    else
        delimHead = index;
    delimTail = index;
    return j;
}

std::optional<Parser::Destination> Parser::destination(qsizetype p) const
{
    const qsizetype n = s.size();
    if (p >= n || s[p] != u'(')
        return std::nullopt;
    auto skipSpaces = [&](qsizetype q) {
        bool newline = false;
        while (q < n && (s[q] == u' ' || s[q] == u'\t' || (s[q] == u'\n' && !newline))) {
            newline = newline || s[q] == u'\n';
            ++q;
        }
        return q;
    };
    qsizetype q = skipSpaces(p + 1);
    QString href;
    if (q < n && s[q] == u'<') {
        qsizetype e = q + 1;
        while (e < n && e - q < kLongestDestination && s[e] != u'>' && s[e] != u'<' && s[e] != u'\n')
            e += (s[e] == u'\\' && e + 1 < n && isAsciiPunct(s[e + 1])) ? 2 : 1;
        if (e >= n || s[e] != u'>')
            return std::nullopt;
        href = unescaped(QStringView(s).mid(q + 1, e - q - 1));
        q = e + 1;
    } else {
        qsizetype e = q;
        int depth = 0;
        while (e < n && e - q < kLongestDestination) {
            const QChar c = s[e];
            if (c == u'\\' && e + 1 < n && isAsciiPunct(s[e + 1])) {
                e += 2;
                continue;
            }
            if (isSpace(c) || c.unicode() < 0x20)
                break;
            if (c == u'(') {
                if (++depth > kDeepestParentheses)
                    return std::nullopt;
            } else if (c == u')') {
                if (depth == 0)
                    break;
                --depth;
            }
            ++e;
        }
        if (e - q >= kLongestDestination || depth != 0)
            return std::nullopt;
        href = unescaped(QStringView(s).mid(q, e - q));
        q = e;
    }
    const qsizetype afterDestination = q;
    q = skipSpaces(q);
    if (q < n && q > afterDestination && (s[q] == u'"' || s[q] == u'\'' || s[q] == u'(')) {
        const QChar close = s[q] == u'(' ? QChar(u')') : s[q];
        qsizetype e = q + 1;
        while (e < n && e - q < kLongestDestination && s[e] != close)
            e += (s[e] == u'\\' && e + 1 < n) ? 2 : 1;
        if (e >= n || s[e] != close)
            return std::nullopt;
        q = skipSpaces(e + 1);
    }
    if (q >= n || s[q] != u')')
        return std::nullopt;
    return Destination{q + 1, href};
}

qsizetype Parser::closeBracket(qsizetype i)
{
    if (brackets.empty()) {
        pending += u']';
        return i + 1;
    }
    const Opener opener = brackets.back();
    const auto target = destination(i + 1);
    if (!target) {
        brackets.pop_back();
        pending += u']';
        return i + 1;
    }
    flush();
    processEmphasis(opener.delimBottom);
    truncateDelimiters(opener.delimBottom);
    if (opener.image) {
        Node &image = nodes[size_t(opener.node)];
        image.text = plainRange(opener.node + 1, int(nodes.size()));
        image.kind = Node::Kind::image;
        image.skipTo = int(nodes.size());
        brackets.pop_back();
        return target->end;
    }
    // A link holds no other link: addresses written out inside its text stay text.
    for (int k = opener.node + 1; k < int(nodes.size()); k = next(k))
        if (nodes[size_t(k)].kind == Node::Kind::autolink) {
            nodes[size_t(k)].kind = Node::Kind::text;
            nodes[size_t(k)].openTags.clear();
        }
    Node &start = nodes[size_t(opener.node)];
    start.text.clear();
    start.openTags.push_back({Tag::link, target->href});
    Node end;
    end.kind = Node::Kind::linkEnd;
    end.closeTags.push_back({Tag::link, QString()});
    add(std::move(end));
    // Every earlier opener would now enclose a link: they all stay text.
    brackets.clear();
    return target->end;
}

qsizetype Parser::angleAutolink(qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype e = i + 1;
    while (e < n && e - i < kLongestDestination && s[e] != u'>' && s[e] != u'<' && !isSpace(s[e]) && s[e].unicode() >= 0x20)
        ++e;
    if (e >= n || s[e] != u'>' || e == i + 1)
        return i;
    QString address = s.mid(i + 1, e - i - 1);
    QString href = address;
    const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (!web) {
        // A backslash escapes nothing here: "<foo\+@bar.example.com>" is text.
        if (!isEmailAddress(address))
            return i;
        href = QStringLiteral("mailto:") + address;
    }
    Node link;
    link.kind = Node::Kind::autolink;
    link.text = address;
    link.openTags.push_back({Tag::link, href});
    add(std::move(link));
    return e + 1;
}

qsizetype Parser::bareUrl(qsizetype i)
{
    // Chinese runs straight into an address ("见https://…"); only a Latin word hides one.
    if (i > 0 && s[i - 1].unicode() < 0x80 && s[i - 1].isLetterOrNumber())
        return i;
    const QStringView rest = QStringView(s).mid(i);
    qsizetype scheme = 0;
    bool www = false;
    if (rest.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        scheme = 8;
    } else if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        scheme = 7;
    } else if (rest.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        // "www." begins an address after a space, an opening mark or Chinese, never inside a word.
        const QChar before = i > 0 ? s[i - 1] : QChar(u' ');
        if (before.unicode() < 0x80 && !isSpace(before) && !QStringView(u"(*_[]~").contains(before))
            return i;
        scheme = 4;
        www = true;
    } else {
        return i;
    }
    if (www) {
        // A name of labels, none of the last two with an underscore. Every "www." inside one run
        // of name characters ends where that run ends, so the run is judged once.
        if (i + scheme >= wwwRun.end) {
            qsizetype end = i + scheme;
            while (end < s.size() && (isAsciiAlnum(s[end]) || s[end] == u'-' || s[end] == u'_' || s[end] == u'.'))
                ++end;
            // A dot or underscore at its end is the sentence's.
            qsizetype k = end;
            while (k > i + scheme && (s[k - 1] == u'.' || s[k - 1] == u'_'))
                --k;
            qsizetype dots = 0;
            bool underscore = false;
            while (k > i + scheme && dots < 2) {
                --k;
                dots += s[k] == u'.';
                underscore = underscore || (s[k] == u'_' && dots < 2);
            }
            wwwRun = {end, underscore};
        }
        if (i + scheme >= s.size() || s[i + scheme] == u'.' || wwwRun.end == i + scheme
            || wwwRun.lastLabelsUnderscored)
            return i;
    }
    qsizetype e = i + scheme;
    while (e < s.size() && s[e].unicode() > 0x20 && s[e].unicode() < 0x7f && s[e] != u'<' && s[e] != u'>'
           && s[e] != u'"' && s[e] != u'`')
        ++e;
    // Trailing punctuation and an unbalanced closing parenthesis belong to the sentence.
    qsizetype opens = 0, closes = 0;
    for (qsizetype k = i; k < e; ++k) {
        opens += s[k] == u'(';
        closes += s[k] == u')';
    }
    while (e > i + scheme) {
        const QChar last = s[e - 1];
        if (QStringView(u".,:;!?'*_~").contains(last)) {
            --e;
        } else if (last == u')' && closes > opens) {
            --closes;
            --e;
        } else {
            break;
        }
    }
    if (e == i + scheme)
        return i;
    Node link;
    link.kind = Node::Kind::autolink;
    link.text = s.mid(i, e - i);
    link.openTags.push_back({Tag::link, www ? QStringLiteral("http://") + link.text : link.text});
    add(std::move(link));
    return e;
}

// name@example.com where the name starts (after a character that is no part of an address;
// Chinese may run into it) and the domain has a dot and ends on a letter.
qsizetype Parser::bareEmail(qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype at = i;
    while (at < n && isAtext(s[at]))
        ++at;
    if (at == i || at >= n || s[at] != u'@')
        return i;
    qsizetype e = at + 1;
    bool dot = false;
    while (e < n) {
        if (s[e] == u'.' && e + 1 < n && isAsciiAlnum(s[e + 1]) && e > at + 1) {
            dot = true;
            ++e;
        } else if (isAsciiAlnum(s[e]) || s[e] == u'-' || s[e] == u'_') {
            ++e;
        } else {
            break;
        }
    }
    if (!dot || s[e - 1].unicode() >= 0x80 || !s[e - 1].isLetter())
        return i;
    Node link;
    link.kind = Node::Kind::autolink;
    link.text = s.mid(i, e - i);
    link.openTags.push_back({Tag::link, QStringLiteral("mailto:") + link.text});
    add(std::move(link));
    return e;
}

void Parser::removeDelimiter(int index)
{
    Node &d = nodes[size_t(index)];
    if (d.prevDelim >= 0)
        nodes[size_t(d.prevDelim)].nextDelim = d.nextDelim;
    else
        delimHead = d.nextDelim;
    if (d.nextDelim >= 0)
        nodes[size_t(d.nextDelim)].prevDelim = d.prevDelim;
    else
        delimTail = d.prevDelim;
}

void Parser::truncateDelimiters(int bottom)
{
    if (bottom < 0) {
        delimHead = delimTail = -1;
        return;
    }
    nodes[size_t(bottom)].nextDelim = -1;
    delimTail = bottom;
}

// Matches closers to openers above `bottom`. Each kind of closer keeps a floor below which
// no opener for it can exist, so no stretch of the line is searched twice for one kind.
void Parser::processEmphasis(int bottom)
{
    int floors[18];
    std::fill(std::begin(floors), std::end(floors), bottom);
    int current = bottom >= 0 ? nodes[size_t(bottom)].nextDelim : delimHead;
    while (current >= 0) {
        Node &closer = nodes[size_t(current)];
        if (!closer.canClose) {
            current = closer.nextDelim;
            continue;
        }
        const int key = delimiterKey(closer);
        const int floor = std::max(bottom, floors[key]);
        int opener = closer.prevDelim;
        int steps = 0;
        bool found = false;
        while (opener >= 0 && opener > floor && steps++ < kLongestLookBack) {
            const Node &o = nodes[size_t(opener)];
            if (o.ch == closer.ch && o.canOpen && (closer.ch != u'~' || o.original == closer.original)) {
                const bool ruleOfThree = (o.canClose || closer.canOpen) && (o.original + closer.original) % 3 == 0
                    && !(o.original % 3 == 0 && closer.original % 3 == 0);
                if (!ruleOfThree || closer.ch == u'~') {
                    found = true;
                    break;
                }
            }
            opener = o.prevDelim;
        }
        if (!found) {
            floors[key] = closer.prevDelim;
            const int following = closer.nextDelim;
            if (!closer.canOpen)
                removeDelimiter(current);
            current = following;
            continue;
        }
        Node &o = nodes[size_t(opener)];
        const int used = closer.ch == u'~' ? closer.original : (o.count >= 2 && closer.count >= 2 ? 2 : 1);
        const Tag tag = closer.ch == u'~' ? Tag::strike : used == 2 ? Tag::bold : Tag::italic;
        o.count -= used;
        closer.count -= used;
        o.openTags.push_back({tag, QString()});
        closer.closeTags.push_back({tag, QString()});
        // Delimiters between the pair can no longer match anything.
        o.nextDelim = current;
        closer.prevDelim = opener;
        if (o.count == 0)
            removeDelimiter(opener);
        if (closer.count == 0) {
            const int following = closer.nextDelim;
            removeDelimiter(current);
            current = following;
        }
    }
    truncateDelimiters(bottom);
}

QString Parser::plainRange(int from, int to) const
{
    QString out;
    for (int k = from; k < to; k = next(k)) {
        const Node &node = nodes[size_t(k)];
        switch (node.kind) {
        case Node::Kind::lineBreak: out += u'\n'; break;
        case Node::Kind::delimiter: out += QString(node.count, node.ch); break;
        case Node::Kind::linkEnd: break;
        default: out += node.text; break;
        }
    }
    return out;
}

QString Parser::html() const
{
    QString out;
    out.reserve(s.size() + s.size() / 4);
    int depth[3] = {0, 0, 0};
    std::vector<bool> links; // whether each open link wrote an anchor
    const auto open = [&](const TagMark &mark) {
        static const char *const names[3] = {"<b>", "<i>", "<s>"};
        if (mark.tag == Tag::link) {
            const bool write = links.empty() && allowedLink(mark.href);
            links.push_back(write);
            if (write) {
                out += QLatin1String("<a href=\"");
                appendEscaped(out, QUrl(mark.href).toString(QUrl::FullyEncoded));
                out += QLatin1String("\">");
            }
            return;
        }
        // A tag inside itself adds nothing but depth, which the rich-text reader pays for.
        if (depth[int(mark.tag)]++ == 0)
            out += QLatin1String(names[int(mark.tag)]);
    };
    const auto close = [&](const TagMark &mark) {
        static const char *const names[3] = {"</b>", "</i>", "</s>"};
        if (mark.tag == Tag::link) {
            if (!links.empty()) {
                if (links.back())
                    out += QLatin1String("</a>");
                links.pop_back();
            }
            return;
        }
        if (--depth[int(mark.tag)] == 0)
            out += QLatin1String(names[int(mark.tag)]);
    };
    for (int k = 0; k < int(nodes.size()); k = next(k)) {
        const Node &node = nodes[size_t(k)];
        for (const TagMark &mark : node.closeTags)
            close(mark);
        switch (node.kind) {
        case Node::Kind::text:
        case Node::Kind::bracket:
            appendEscaped(out, node.text);
            break;
        case Node::Kind::code:
            out += QLatin1String("<code>");
            appendEscaped(out, node.text);
            out += QLatin1String("</code>");
            break;
        case Node::Kind::delimiter:
            out += QString(node.count, node.ch);
            break;
        case Node::Kind::lineBreak:
            out += QLatin1String("<br/>");
            break;
        case Node::Kind::autolink:
            open(node.openTags.front());
            appendEscaped(out, node.text);
            close({Tag::link, QString()});
            continue;
        case Node::Kind::image: // rich text shows no pictures from a reply
        case Node::Kind::linkEnd:
            break;
        }
        for (auto it = node.openTags.rbegin(); it != node.openTags.rend(); ++it)
            open(*it);
    }
    return out;
}

} // namespace

QString html(const QString &text)
{
    return Parser(text).html();
}

QString plain(const QString &text)
{
    return Parser(text).plain();
}

} // namespace InlineMarkdown
