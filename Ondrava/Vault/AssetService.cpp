/*
 * Keeps the built-in table of services and works out which one a piece of text names. The
 * catalogue, its index by id and its set of login addresses are function-local statics, built on
 * first use and not changed afterwards, so the pointers handed out stay valid while the program
 * runs. Matching scans a separate alias table, which yields an id, and that id is then looked up
 * in the index. Nothing but this string joins the two tables: an alias row whose id is not in the
 * catalogue would match and still give null.
 */
#include "AssetService.h"

#include <mutex>

namespace {

struct AliasRow
{
    const char *id;
    // Compared with lowered text, so an alias written with a capital letter would never match.
    QStringList aliases;
};

const QList<AliasRow> &aliasTable()
{
    // Row order settles ties: a later alias replaces the held one only when it is strictly longer.
    static const QList<AliasRow> table = {
        {"outlook", {QStringLiteral("outlook"), QStringLiteral("hotmail")}},
        {"google", {QStringLiteral("google"), QStringLiteral("gmail")}},
        {"icloud", {QStringLiteral("icloud"), QStringLiteral("apple id"), QStringLiteral("apple")}},
        {"proton", {QStringLiteral("proton"), QStringLiteral("protonmail")}},
        {"qqmail", {QStringLiteral("qq 邮箱"), QStringLiteral("qq邮箱"), QStringLiteral("qq mail"), QStringLiteral("qqmail")}},
        {"chatgpt", {QStringLiteral("chatgpt"), QStringLiteral("openai")}},
        {"claude", {QStringLiteral("claude"), QStringLiteral("anthropic")}},
        {"gemini", {QStringLiteral("gemini"), QStringLiteral("google gemini")}},
        {"cursor", {QStringLiteral("cursor")}},
        {"x", {QStringLiteral("twitter"), QStringLiteral("x.com"), QStringLiteral("x / twitter")}},
        {"telegram", {QStringLiteral("telegram")}},
        {"discord", {QStringLiteral("discord")}},
        {"wechat", {QStringLiteral("微信"), QStringLiteral("wechat")}},
        {"github", {QStringLiteral("github")}},
        {"aws", {QStringLiteral("aws"), QStringLiteral("amazon web services")}},
        {"cloudflare", {QStringLiteral("cloudflare")}},
        {"paypal", {QStringLiteral("paypal")}},
        {"alipay", {QStringLiteral("支付宝"), QStringLiteral("alipay")}},
        {"metamask", {QStringLiteral("metamask")}},
    };
    return table;
}

// Chinese characters count as a free border here: "gmail" stands free in "我的gmail账号" but not in
// "gmails".
bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// Line breaks are not blanks, so "x" followed by one is not taken for the bare letter.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

const QList<AssetService> &AssetService::all()
{
    static const QList<AssetService> services = {
        {"outlook", "Outlook", "Outlook", AssetKind::email, 0x0078D4, "https://login.live.com/"},
        {"google", "Google", "Google", AssetKind::email, 0x4285F4, "https://accounts.google.com/"},
        {"icloud", "Apple ID", "Apple ID", AssetKind::email, 0x8E8E93, "https://account.apple.com/"},
        {"proton", "Proton", "Proton", AssetKind::email, 0x6D4AFF, "https://account.proton.me/login"},
        {"qqmail", QStringLiteral("QQ 邮箱"), "QQ Mail", AssetKind::email, 0x12B7F5, "https://mail.qq.com/"},
        {"chatgpt", "ChatGPT", "ChatGPT", AssetKind::ai, 0x10A37F, "https://chatgpt.com/auth/login"},
        {"claude", "Claude", "Claude", AssetKind::ai, 0xD97757, "https://claude.ai/login"},
        {"gemini", "Gemini", "Gemini", AssetKind::ai, 0x7B6CF6, "https://gemini.google.com/"},
        {"cursor", "Cursor", "Cursor", AssetKind::ai, 0x4B5563, "https://authenticator.cursor.sh/"},
        {"x", "X / Twitter", "X / Twitter", AssetKind::social, 0x1D9BF0, "https://x.com/i/flow/login"},
        {"telegram", "Telegram", "Telegram", AssetKind::social, 0x26A5E4, "https://web.telegram.org/"},
        {"discord", "Discord", "Discord", AssetKind::social, 0x5865F2, "https://discord.com/login"},
        {"wechat", QStringLiteral("微信"), "WeChat", AssetKind::social, 0x07C160, ""},
        {"github", "GitHub", "GitHub", AssetKind::developer, 0x6E7681, "https://github.com/login"},
        {"aws", "AWS", "AWS", AssetKind::developer, 0xFF9900, "https://console.aws.amazon.com/"},
        {"cloudflare", "Cloudflare", "Cloudflare", AssetKind::developer, 0xF38020, "https://dash.cloudflare.com/login"},
        {"paypal", "PayPal", "PayPal", AssetKind::finance, 0x0070E0, "https://www.paypal.com/signin"},
        {"alipay", QStringLiteral("支付宝"), "Alipay", AssetKind::finance, 0x1677FF, ""},
        {"metamask", "MetaMask", "MetaMask", AssetKind::wallet, 0xF6851B, ""},
    };
    return services;
}

const QHash<QString, const AssetService *> &AssetService::byId()
{
    static const QHash<QString, const AssetService *> index = [] {
        QHash<QString, const AssetService *> out;
        // These addresses point into the static list itself, which is why all() returns a
        // reference and its list must not change after it is built.
        for (const AssetService &service : all())
            out.insert(service.id, &service);
        return out;
    }();
    return index;
}

const AssetService *AssetService::find(const std::optional<QString> &id)
{
    if (!id)
        return nullptr;
    return byId().value(*id, nullptr);
}

const QSet<QString> &AssetService::urls()
{
    static const QSet<QString> set = [] {
        QSet<QString> out;
        for (const AssetService &service : all()) {
            // Some services have no login page; their empty address must stay out, or an empty
            // value would be found in the set.
            if (!service.url.isEmpty())
                out.insert(service.url);
        }
        return out;
    }();
    return set;
}

const AssetService *AssetService::match(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    const QString lowered = text.mid(begin, end - begin).toLower();
    // The lone letter is missing from the alias table because there it would also hit "2 x 3",
    // where it stands free on both sides.
    if (lowered == QLatin1String("x"))
        return find(QStringLiteral("x"));
    // A negative skipFrom turns the skipping off.
    return match(lowered, -1, -1);
}

// Looks for every alias and keeps the longest one that stands free. "google gemini" first holds
// "google" with 6 characters, passes over "gemini" as no longer, then takes "google gemini" with
// 13, so the result is gemini.
const AssetService *AssetService::match(const QString &text, qsizetype skipFrom, qsizetype skipTo)
{
    const QString lowered = text.toLower();
    const char *held = nullptr;
    qsizetype heldLength = 0;
    for (const AliasRow &row : aliasTable()) {
        for (const QString &alias : row.aliases) {
            // Lengths in characters: the aliases are all in the Basic Multilingual Plane.
            if (alias.isEmpty() || (held && alias.size() <= heldLength))
                continue;
            qsizetype from = 0;
            while (true) {
                const qsizetype at = lowered.indexOf(alias, from);
                if (at < 0)
                    break;
                const qsizetype after = at + alias.size();
                // A rejected hit does not end the search: the same alias may stand free further
                // on, as in "gmails gmail".
                from = after;
                // Overlap of two half-open ranges. With [4, 9) left out, a hit covering 0 to 4
                // still counts, while one covering 3 to 8 does not.
                if (skipFrom >= 0 && at < skipTo && after > skipFrom)
                    continue; // inside the part of the text to leave out
                const bool freeBefore = at == 0 || !isAsciiAlnum(lowered.at(at - 1));
                const bool freeAfter = after == lowered.size() || !isAsciiAlnum(lowered.at(after));
                if (freeBefore && freeAfter) {
                    held = row.id;
                    heldLength = alias.size();
                    // One free hit is enough, since only the length of the alias is weighed, not
                    // where it stands.
                    break;
                }
            }
        }
    }
    return held ? find(QString::fromLatin1(held)) : nullptr;
}
