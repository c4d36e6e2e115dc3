/*
 * Turns a stored Chinese tool title into another interface language by rebuilding candidates and
 * comparing. Each candidate is first rendered in Chinese; if it equals the stored text, the same
 * call is rendered again in the wanted language. The call line is tried first, then the bare
 * title, then the deletion prompt, and unmatched text is returned untouched.
 */
#include "ToolShown.h"

#include "AppLanguage.h"
#include "ToolText.h"

#include <QRegularExpression>

namespace {

// Canonically equivalent spellings count as equal, such as "é" as one code point or as "e" plus a
// combining accent.
bool sameText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString lineOf(const Tool &tool, const JSONObject &args)
{
    const QString line = tool.describe(args);
    return line.isEmpty() ? tool.title() : line;
}

} // namespace

// Only the detail sentence follows `language`; the outer sentence follows the language in force,
// so callers set a matching LanguageOverride first, as shownToolTitle does.
QString deletePersonPrompt(const QString &name, const QString &language)
{
    const QString detailKey = QStringLiteral("删除后，家里每个人的设备上都会删除%@和他的证件。");
    const auto bundle = bundleForLanguage(language);
    const QString detail = fillPlaceholders(bundle ? bundle->text(detailKey) : detailKey, {name});
    return toolText(QStringLiteral("删除亲友「%@」？%@"), {name, detail});
}

QString shownToolTitle(const Tool *tool, const std::optional<QString> &storedName,
                       const std::optional<QString> &storedArgs, const std::optional<QString> &storedTitle,
                       const QString &language)
{
    const QString stored = storedTitle ? *storedTitle : storedName.value_or(QString());
    const QString zh = QStringLiteral("zh");
    if (language == zh || !tool)
        return stored;

    if (storedArgs) {
        const JSONObject args = JSON::parseArguments(*storedArgs);
        QString chinese;
        {
            // The braces end this override before the next one begins.
            LanguageOverride override(zh);
            chinese = lineOf(*tool, args);
        }
        if (sameText(chinese, stored)) {
            LanguageOverride override(language);
            return lineOf(*tool, args);
        }
    }

    QString chineseTitle;
    {
        LanguageOverride override(zh);
        chineseTitle = tool->title();
    }
    if (sameText(chineseTitle, stored)) {
        LanguageOverride override(language);
        return tool->title();
    }

    // The name exists only inside the stored text: "删除亲友「A」？…" yields "A".
    static const QRegularExpression prompt(QStringLiteral("^删除亲友「(.+)」？"));
    const auto match = prompt.match(stored);
    if (!match.hasMatch())
        return stored;
    const QString name = match.captured(1);
    QString chinesePrompt;
    {
        LanguageOverride override(zh);
        chinesePrompt = deletePersonPrompt(name, zh);
    }
    // The pattern checks just the beginning, so the whole prompt is rebuilt and must match before
    // it is replaced.
    if (!sameText(chinesePrompt, stored))
        return stored;
    LanguageOverride override(language);
    return deletePersonPrompt(name, language);
}
