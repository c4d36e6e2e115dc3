/*
 * Wraps ICU's regular expressions for Qt strings. The constructor compiles the pattern, and both
 * match methods go through collect, which makes its own matcher for each call, so threads share
 * nothing but the compiled pattern.
 */
#include "IcuPattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// Steps of ICU's match engine, roughly milliseconds each.
constexpr int32_t kTimeLimit = 200;

icu::UnicodeString unicode(const QString &text)
{
    // This constructor copies the UTF-16 units, so the result does not depend on the QString's
    // buffer.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString qstring(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

struct IcuPattern::Compiled
{
    std::unique_ptr<icu::RegexPattern> pattern;
};

IcuPattern::IcuPattern(const QString &pattern, bool unicodeWords)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicode(pattern), unicodeWords ? UREGEX_UWORD : 0, parseError, status));
    if (U_SUCCESS(status) && compiled)
        m_pattern.reset(new Compiled{std::move(compiled)});
    // A bad pattern stops a debug build here; in a release build m_pattern stays null and collect
    // returns no matches.
    Q_ASSERT(m_pattern);
}

IcuPattern::~IcuPattern() = default;

std::optional<QStringList> IcuPattern::firstMatch(const QString &text) const
{
    const QList<QStringList> found = collect(text, 1);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<QStringList> IcuPattern::allMatches(const QString &text) const
{
    return collect(text, -1);
}

QList<QStringList> IcuPattern::collect(const QString &text, int most) const
{
    QList<QStringList> out;
    if (!m_pattern)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string without copying it, so it must be a named local that
    // outlives the matcher.
    const icu::UnicodeString input = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return out;
    matcher->setTimeLimit(kTimeLimit, status);
    while (matcher->find(status) && U_SUCCESS(status)) {
        QStringList groups;
        // Group 0 is the whole match, hence the inclusive bound.
        for (int32_t g = 0; g <= matcher->groupCount(); ++g)
            groups << qstring(matcher->group(g, status));
        if (U_FAILURE(status))
            break;
        out << groups;
        if (most >= 0 && out.size() >= most)
            break;
    }
    // A timeout also drops the matches found before it, so callers never get a partial list.
    if (status == U_REGEX_TIME_OUT)
        out.clear();
    return out;
}
