/*
 * Judges by their texts whether controls belong to a sensitive kind, and replaces long numbers in
 * text with a tag that keeps the last four characters. classify is the shared judge: the checks
 * for pressing, typing and checkout feed it a node's texts and differ in which kinds they act on.
 * Judging and masking take their regular expressions from one mutex-guarded cache, which prepare
 * can fill early. A pattern that does not compile counts as one that matches nothing.
 */
#include "CUSafety.h"

#include "AppLanguage.h"
#include "ElementIds.h"
#include "HorizontalSpace.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

namespace CUSafety {

namespace {

// One kind with its entries, which are plain substrings in blockWords and ICU patterns in
// blockPatterns.
struct WordRow
{
    Block block;
    QStringList words;
};

// classify looks for these in text that is lowered and stripped of whitespace, so an entry with a
// capital or a space would never match. Row order settles overlaps: "提交并支付" also contains "支付",
// and reads as submitOrder because that row comes first.
const QList<WordRow> &blockWords()
{
    static const QList<WordRow> rows{
        {Block::submitOrder, {"提交订单", "确认订单", "立即下单", "去下单", "下单", "提交并支付", "确认购买", "确认兑换"}},
        {Block::payment, {"确认支付", "立即支付", "去支付", "支付", "付款", "立即付款", "确认付款", "去付款", "买单", "结账",
                          "去结算", "结算", "充值", "转账", "立即购买", "马上购买", "购买"}},
        {Block::password, {"密码", "口令", "pin码"}},
        {Block::captcha, {"验证码", "校验码", "动态码", "短信码", "人机验证", "安全验证", "滑块验证", "拖动滑块"}},
        {Block::bankCard, {"银行卡", "信用卡", "储蓄卡", "安全码", "cvv", "cvc"}},
    };
    return rows;
}

// These meet lowered text with its spaces kept, because \b needs the word borders: "Pay now"
// matches, "display" and "repay" do not.
const QList<WordRow> &blockPatterns()
{
    static const QList<WordRow> rows{
        {Block::submitOrder, {"\\bplace (your )?order\\b", "\\bsubmit order\\b", "\\bconfirm (order|purchase)\\b",
                              "\\bcomplete (order|purchase)\\b"}},
        {Block::payment, {"\\bpay( now)?\\b", "\\bpayment\\b", "\\bcheck ?out\\b", "\\bpurchase\\b", "\\bbuy( it)? now\\b",
                          "\\bconfirm (and )?pay\\b", "\\btop ?up\\b", "\\btransfer money\\b"}},
        {Block::password, {"\\bpassword\\b", "\\bpasscode\\b", "\\bpin code\\b"}},
        {Block::captcha, {"\\bcaptcha\\b", "\\bverification code\\b", "\\bone[- ]time (pass)?code\\b", "\\botp\\b",
                          "\\bverify (that )?you are (a )?human\\b", "\\bsecurity check\\b"}},
        {Block::bankCard, {"\\bcard number\\b", "\\bsecurity code\\b", "\\bcredit card\\b"}},
    };
    return rows;
}

// The lookarounds demand that a match is not part of a longer run of letters or digits. The first
// pattern is needed beside the second for 17 digits ending in X, which the second refuses because
// a letter follows the digits.
const QStringList &numberPatterns()
{
    static const QStringList patterns{
        "(?<![0-9A-Za-z])\\d{17}[\\dXx](?![0-9A-Za-z])",
        "(?<![0-9A-Za-z])\\d{12,}(?![0-9A-Za-z])",
        "(?<![0-9A-Za-z-])\\d{3}-\\d{2}-\\d{4}(?![0-9A-Za-z-])",
        "(?<![0-9A-Za-z])[EeGgPpSsDdKk]\\d{8}(?![0-9A-Za-z])",
    };
    return patterns;
}

// Both string types hold UTF-16, so positions ICU reports can index the QString directly, as
// replaceEach does. The characters are copied, so the result does not depend on `text` staying
// alive.
icu::UnicodeString unicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}


std::unique_ptr<icu::RegexPattern> compile(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), 0, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

// Patterns compiled once: a window listing masks every element's name with the same few
// patterns, and compiling one costs far more than a match. A compiled pattern is shared by
// threads; the table is guarded.
std::shared_ptr<const icu::RegexPattern> compiled(const QString &pattern)
{
    // A failed compile is stored as null and not tried again while the entry lasts. Emptying the
    // table does not harm a match in progress, since each caller holds its own shared pointer.
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const icu::RegexPattern>> cache;
    const QMutexLocker locked(&lock);
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        // Patterns made from a session's own numbers come and go.
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(pattern, std::shared_ptr<const icu::RegexPattern>(compile(pattern).release()));
    }
    return *it;
}

// Patterns of the word table; the texts they meet are short element names.
bool patternFinds(const QString &pattern, const QString &text)
{
    const auto regex = compiled(pattern);
    if (!regex)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the pattern and to this string without owning them, so `regex` and
    // `subject` must both live as long as it does.
    const icu::UnicodeString subject = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(subject, status));
    if (U_FAILURE(status))
        return false;
    // A search that runs over the limit sets a failure status and is reported as not found.
    matcher->setTimeLimit(200, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

// Covers Unicode spaces too, such as the full-width one, so a label spaced out as "付 款" still
// reads as "付款".
QString withoutWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// Letters and digits must stay bare, since a backslash would give them a meaning of their own, as
// in \d; ASCII punctuation needs one to be taken literally.
QString escapedLiteral(QChar c)
{
    if (c.isLetterOrNumber() || c.unicode() > 0x7f)
        return QString(c);
    return QStringLiteral("\\") + c;
}

} // namespace

QString rawValue(Block block)
{
    switch (block) {
    case Block::payment: return QStringLiteral("payment");
    case Block::submitOrder: return QStringLiteral("submitOrder");
    case Block::password: return QStringLiteral("password");
    case Block::captcha: return QStringLiteral("captcha");
    case Block::bankCard: return QStringLiteral("bankCard");
    case Block::secureField: return QStringLiteral("secureField");
    }
    return {};
}

// The labels read inside a sentence ("stopped before a password"), so they have their own
// words apart from the same texts elsewhere: "密码" here is "a password", not a field's "Password".
const char *const kLabelContext = "CUSafety";

// The macro only marks the text for translation and returns it in Chinese; label does the lookup.
// The context written in each macro must equal kLabelContext, or that lookup finds nothing.
QString chineseLabel(Block block)
{
    switch (block) {
    case Block::payment: return QString::fromUtf8(QT_TRANSLATE_NOOP("CUSafety", "付款 / 支付"));
    case Block::submitOrder: return QString::fromUtf8(QT_TRANSLATE_NOOP("CUSafety", "提交订单"));
    case Block::password: return QString::fromUtf8(QT_TRANSLATE_NOOP("CUSafety", "密码"));
    case Block::captcha: return QString::fromUtf8(QT_TRANSLATE_NOOP("CUSafety", "验证码"));
    case Block::bankCard: return QString::fromUtf8(QT_TRANSLATE_NOOP("CUSafety", "银行卡信息"));
    case Block::secureField: return QString::fromUtf8(QT_TRANSLATE_NOOP("CUSafety", "密码框"));
    }
    return {};
}

QString label(Block block)
{
    return localizedText(chineseLabel(block), kLabelContext);
}

// Modifiers may stand in any order here, because isRefusedCombo brings them to the canonical one.
// The names must be ones parseKeyCombo knows, as it leaves out entries that do not parse.
const QStringList &refusedCombos()
{
    static const QStringList combos{"cmd+option+escape", "cmd+option+shift+escape", "ctrl+cmd+q",
                                    "cmd+shift+q",       "cmd+option+shift+q",      "ctrl+option+cmd+eject"};
    return combos;
}

// The first text that matches decides, before row order does: "Password" followed by "支付" gives
// password, although the payment row stands higher. No texts, or only blank ones, give nullopt.
std::optional<Block> classify(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString compact = withoutWhitespace(text).toLower();
        if (compact.isEmpty())
            continue;
        for (const WordRow &row : blockWords())
            for (const QString &word : row.words)
                if (compact.contains(word))
                    return row.block;
        const QString lowered = text.toLower();
        for (const WordRow &row : blockPatterns())
            for (const QString &pattern : row.words)
                if (patternFinds(pattern, lowered))
                    return row.block;
    }
    return std::nullopt;
}

// Looks at the node itself, then at its parent and grandparent, since the telling words may sit on
// the element around the one pressed. With five ancestors these are indexes 4 and 3.
std::optional<Block> blockForPress(const UINode &node, const QList<UINode> &ancestors)
{
    if (node.isSecure())
        return Block::secureField;
    if (const auto block = classify(node.texts()))
        return block;
    for (int i = 0; i < 2 && i < ancestors.size(); ++i) {
        const UINode &ancestor = ancestors[ancestors.size() - 1 - i];
        // The title of a window or web area speaks for all its content: one named "Checkout" would
        // block harmless controls just below it. A skipped ancestor still uses up one of the two
        // turns.
        if (ancestor.role == QLatin1String("AXWindow") || ancestor.role == QLatin1String("AXWebArea"))
            continue;
        QStringList texts;
        if (ancestor.title)
            texts << *ancestor.title;
        if (ancestor.label)
            texts << *ancestor.label;
        if (const auto block = classify(texts))
            return block;
    }
    return std::nullopt;
}

// Only a secure field and these three kinds stop typing; text that classifies as payment or
// submitOrder gives nullopt here, though it stops a press.
std::optional<Block> blockForTyping(const UINode &node)
{
    if (node.isSecure())
        return Block::secureField;
    const auto block = classify(node.texts());
    if (block == Block::password || block == Block::captcha || block == Block::bankCard)
        return block;
    return std::nullopt;
}

std::optional<std::pair<UINode, Block>> checkoutControl(const std::optional<UINode> &tree)
{
    if (!tree)
        return std::nullopt;
    std::optional<std::pair<UINode, Block>> found;
    // The callback cannot end the walk, so once `found` is set the remaining visits return at once
    // and the first hit in walk order stays.
    tree->walk([&](const UINode &node, const QList<const UINode *> &) {
        if (found || !node.enabled)
            return;
        if (node.role != QLatin1String("AXButton") && node.role != QLatin1String("AXLink"))
            return;
        const auto block = classify(node.texts());
        if (block == Block::payment || block == Block::submitOrder) {
            // The result is a copy without its subtree, so it can be kept after the tree is gone.
            UINode shallow = node;
            shallow.children.clear();
            found = std::make_pair(shallow, *block);
        }
    });
    return found;
}

// Whitespace goes first so that the last four are real characters: "1234 5678 90" gives
// "[尾号7890]". Four characters or fewer come out whole.
QString tailTag(const QString &number)
{
    const QString compact = withoutWhitespace(number);
    return QStringLiteral("[尾号") + compact.right(4) + u']';
}

namespace {

// Each match of the pattern replaced by what `replacement` makes of the matched text; the
// text unchanged when the pattern does not compile.
QString replaceEach(const QString &text, const QString &pattern,
                    const std::function<QString(const QString &matched)> &replacement)
{
    const auto regex = compiled(pattern);
    if (!regex)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(subject, status));
    if (U_FAILURE(status))
        return text;
    QString out;
    // `last` is where the uncopied text begins. For "no 12 x" and \d+ the match is 3 to 5: "no "
    // is copied, the replacement added, and " x" follows after the loop. Replacements go to `out`
    // and are not searched again.
    int32_t last = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        out += text.mid(last, start - last);
        out += replacement(text.mid(start, end - start));
        last = end;
    }
    out += text.mid(last);
    return out;
}

} // namespace

// The tag is inserted literally; "$1" or a backslash in it has no special meaning.
QString replaceMatches(const QString &text, const QString &pattern, const QString &tag)
{
    return replaceEach(text, pattern, [&tag](const QString &) { return tag; });
}

namespace {

// Each match replaced by the tail tag of the matched text.
QString replaceWithTails(const QString &text, const QString &pattern)
{
    return replaceEach(text, pattern, [](const QString &matched) { return tailTag(matched); });
}

} // namespace

// May run beside other callers, as compiled takes the lock. Patterns built from known numbers are
// not among these; mask makes them when needed.
void prepare()
{
    for (const WordRow &row : blockPatterns())
        for (const QString &pattern : row.words)
            compiled(pattern);
    for (const QString &pattern : numberPatterns())
        compiled(pattern);
}

// Known numbers go first, as they may have shapes the general patterns miss. With "12345678901"
// known, "tel 123 4567 8901" becomes "tel [尾号8901]", though eleven digits match none of
// numberPatterns.
QString mask(const QString &input, const QStringList &knownNumbers)
{
    if (input.isEmpty())
        return input;
    QStringList numbers;
    for (const QString &number : knownNumbers) {
        const QString trimmed = trimmedHorizontalSpace(number);
        // Values of five characters or fewer are left out, since they would also hit ordinary
        // text.
        if (trimmed.size() > 5)
            numbers << trimmed;
    }
    // Longest first, because a number may contain another: replacing "123456" before "12345678"
    // would leave "[尾号3456]78" and the longer one would no longer be found.
    std::stable_sort(numbers.begin(), numbers.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString text = input;
    for (const QString &number : numbers) {
        const QString tag = tailTag(number);
        text.replace(number, tag, Qt::CaseInsensitive);
        // This cheap test comes before the regular expression, so a pattern is built only for a
        // number that appears with spaces inside it. It also spares the cache an entry per number.
        QString spaceless = text;
        spaceless.remove(u' ');
        if (spaceless.contains(number, Qt::CaseInsensitive) && !text.contains(number, Qt::CaseInsensitive)) {
            QStringList pieces;
            for (const QChar c : number)
                pieces << escapedLiteral(c);
            text = replaceMatches(text, QStringLiteral("(?i)") + pieces.join(QStringLiteral("\\s*")), tag);
        }
    }
    // Tags already in place are not matched again: they hold at most four characters of a number,
    // and each pattern needs nine or more.
    for (const QString &pattern : numberPatterns())
        text = replaceWithTails(text, pattern);
    return text;
}

// Both sides lose their whitespace and case, so "12 34 56" mentions "123456". The minimum of six
// is counted after that, and keeps short values from matching by chance.
bool mentionsKnownNumber(const QString &text, const QStringList &knownNumbers)
{
    const QString compact = withoutWhitespace(text).toLower();
    for (const QString &number : knownNumbers) {
        const QString n = withoutWhitespace(number).toLower();
        if (n.size() >= 6 && compact.contains(n))
            return true;
    }
    return false;
}

} // namespace CUSafety
