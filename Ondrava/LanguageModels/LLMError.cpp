/*
 * Turns a failure of the model layer into text for the user. templateFor picks a source text and
 * its single argument, looking at the cause first and at the kind only when there is no cause.
 * localizedMessage translates that choice for a given language, while errorDescription first lets
 * the cloud service's own texts replace it, and detailText builds on errorDescription. The text
 * from what() takes a separate path, made from the kind's name and the message, and is not
 * translated.
 */
#include "LLMError.h"

#include "AppLanguage.h"
#include "PlaceholderText.h"
#include "ProviderCatalog.h"

#include <QLocale>

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction and leaves it as it is, so these constants
// stay Chinese and serve as lookup keys when a message is shown.
const char *const kNoKey = QT_TRANSLATE_NOOP("Ondrava", "还没有配置 API Key，请到「设置 → 模型」填写。");
const char *const kNoModel = QT_TRANSLATE_NOOP("Ondrava", "还没有选择模型，请到「设置 → 模型」选择。");
const char *const kAuthNamed = QT_TRANSLATE_NOOP("Ondrava", "%@ 的 API Key 无效或已过期，请检查「设置 → 模型」。");
const char *const kAuth = QT_TRANSLATE_NOOP("Ondrava", "API Key 无效或已过期，请检查「设置 → 模型」。");
const char *const kRateLimit = QT_TRANSLATE_NOOP("Ondrava", "请求太频繁或额度已用完，稍后再试。");
const char *const kBadRequest = QT_TRANSLATE_NOOP("Ondrava", "请求被拒绝：%@");
const char *const kServer = QT_TRANSLATE_NOOP("Ondrava", "模型服务暂时不可用，稍后再试。");
const char *const kNetwork = QT_TRANSLATE_NOOP("Ondrava", "网络连接失败，请检查网络。");
const char *const kUnsupportedImage = QT_TRANSLATE_NOOP("Ondrava", "当前模型不支持图片理解。");
const char *const kCloudSignIn = QT_TRANSLATE_NOOP("Ondrava", "请到「设置 → 岚朵账号」登录。");
const char *const kCloudQuota = QT_TRANSLATE_NOOP("Ondrava", "今天的岚朵云端额度用完了，或者服务繁忙，明天再试。");
const char *const kWebPage =
    QT_TRANSLATE_NOOP("Ondrava", "%@ 返回的是一个网页，不是模型服务。请检查「设置 → 模型」里的服务地址。");
const char *const kNothingListening =
    QT_TRANSLATE_NOOP("Ondrava", "%@ 上没有程序在接收请求。本机的模型服务启动了吗？");
const char *const kKeyringLocked =
    QT_TRANSLATE_NOOP("Ondrava", "钥匙串已锁定，暂时读不到 API Key。解锁钥匙串后再试。");
const char *const kServerSaid = QT_TRANSLATE_NOOP("Ondrava", "模型服务出错了：%@");
const char *const kTooManyToolCalls =
    QT_TRANSLATE_NOOP("Ondrava", "这条回复一次要做的操作太多了，一个也没有做。点重试会请它分几步来做。");
const char *const kSearchUnanswered = QT_TRANSLATE_NOOP("Ondrava", "搜索服务 %@ 没有回应，稍后再试。");

// Longest service text shown with a failure.
constexpr qsizetype kWordsShown = 300;

// The key points at one of the constants above, so a copy of a Template stays valid after the
// error is gone.
struct Template
{
    const char *key;
    QString argument; // fills "%@"; empty when the text has no placeholder
};

Template templateFor(const LLMError &e)
{
    // A cause tells more than its kind, so it wins: a network error with nothingListening names
    // the address instead of giving the general network text.
    switch (e.cause) {
    case LLMError::Cause::webPage: return {kWebPage, e.address};
    case LLMError::Cause::nothingListening: return {kNothingListening, e.address};
    case LLMError::Cause::keyringLocked: return {kKeyringLocked, {}};
    case LLMError::Cause::tooManyToolCalls: return {kTooManyToolCalls, {}};
    case LLMError::Cause::searchUnanswered: return {kSearchUnanswered, e.address};
    case LLMError::Cause::none: break;
    }
    switch (e.kind) {
    case LLMError::Kind::noKey: return {kNoKey, {}};
    case LLMError::Kind::noModel: return {kNoModel, {}};
    // Without a provider name the placeholder would have nothing to show, so a text without one is
    // used. The server kind makes the same choice for serviceWords.
    case LLMError::Kind::auth: return e.provider.isEmpty() ? Template{kAuth, {}} : Template{kAuthNamed, e.provider};
    case LLMError::Kind::rateLimit: return {kRateLimit, {}};
    case LLMError::Kind::badRequest: return {kBadRequest, e.message};
    case LLMError::Kind::server: return e.serviceWords.isEmpty() ? Template{kServer, {}} : Template{kServerSaid, e.serviceWords};
    case LLMError::Kind::network: return {kNetwork, {}};
    case LLMError::Kind::unsupportedImage: return {kUnsupportedImage, {}};
    }
    // Neither switch has a default label, which lets a compiler warn when a new enumerator is not
    // handled. This line answers for a value outside the enumeration.
    return {kServer, {}};
}

// An error carries the service's display name and no id, so the name is compared with both
// language forms in the catalogue row. An empty provider doesn't match, even if a name in the row
// were empty.
bool isCloudProvider(const QString &provider)
{
    const auto row = Provider::builtIn(QString::fromUtf16(kCloudProviderId));
    return row && !provider.isEmpty() && (provider == row->name || provider == row->nameEn);
}

} // namespace

LLMError::LLMError(Kind kind, QString message, QString provider)
    : kind(kind), message(std::move(message)), provider(std::move(provider))
{
}

LLMError LLMError::withCause(Kind kind, Cause cause, QString message, QString provider, QString address)
{
    LLMError e(kind, std::move(message), std::move(provider));
    e.cause = cause;
    e.address = std::move(address);
    return e;
}

// Gives the same constants as templateFor, so a new cause needs a case in both switches.
const char *LLMError::causeKey(Cause cause)
{
    switch (cause) {
    case Cause::webPage: return kWebPage;
    case Cause::nothingListening: return kNothingListening;
    case Cause::keyringLocked: return kKeyringLocked;
    case Cause::tooManyToolCalls: return kTooManyToolCalls;
    case Cause::searchUnanswered: return kSearchUnanswered;
    case Cause::none: break;
    }
    // A caller has to test for null before making a string of the key.
    return nullptr;
}

const char *LLMError::serviceWordsKey()
{
    return kServerSaid;
}

QString LLMError::readableWords(const QString &text)
{
    // Collapsing white space first lets a page that begins with blank lines still be recognised by
    // its opening tag below, and puts the words on one line.
    const QString words = text.simplified();
    // The tags looked for are short, so only the first 64 characters are lower-cased, not a whole
    // page.
    const QString start = words.left(64).toLower();
    if (start.startsWith(u"<!doctype") || start.startsWith(u"<html") || start.startsWith(u"<?xml")
        || start.startsWith(u"<head") || start.startsWith(u"<body"))
        return QString();
    if (words.size() <= kWordsShown)
        return words;
    // The ellipsis counts towards the limit: 301 characters become 299 plus the ellipsis, 300 in
    // all.
    return words.left(kWordsShown - 1) + QChar(0x2026);
}

QString LLMError::localizedMessage(const QString &language) const
{
    const Template t = templateFor(*this);
    return fillPlaceholders(localizedText(QString::fromUtf8(t.key), language), {t.argument});
}

QString LLMError::errorDescription() const
{
    Template t = templateFor(*this);
    // An error with a cause keeps that cause's text even for the cloud service: a locked keyring
    // is still reported as such, not as a missing sign-in.
    if (isCloudProvider(provider) && cause == Cause::none) {
        if (kind == Kind::noKey || kind == Kind::auth)
            t = {kCloudSignIn, {}};
        else if (kind == Kind::rateLimit)
            t = {kCloudQuota, {}};
    }
    return fillPlaceholders(localizationBundle()->text(QString::fromUtf8(t.key)), {t.argument});
}

QString LLMError::detailText() const
{
    QString text = errorDescription();
    // The badRequest text already contains the message, so appending it would show it twice.
    // Trimming serves only the test; the message is added unchanged.
    if (kind != Kind::badRequest && !message.trimmed().isEmpty())
        text += QLatin1Char('\n') + message;
    return text;
}

const char *LLMError::what() const noexcept
{
    // The bytes are kept in the object because the returned pointer must outlive this call. The
    // text always contains ": ", so an empty m_what can only mean it has not been built yet.
    if (m_what.isEmpty())
        m_what = (llmErrorKindName(kind) + QStringLiteral(": ") + message).toUtf8();
    return m_what.constData();
}

QString llmErrorKindName(LLMError::Kind kind)
{
    switch (kind) {
    case LLMError::Kind::noKey: return QStringLiteral("noKey");
    case LLMError::Kind::noModel: return QStringLiteral("noModel");
    case LLMError::Kind::auth: return QStringLiteral("auth");
    case LLMError::Kind::rateLimit: return QStringLiteral("rateLimit");
    case LLMError::Kind::badRequest: return QStringLiteral("badRequest");
    case LLMError::Kind::server: return QStringLiteral("server");
    case LLMError::Kind::network: return QStringLiteral("network");
    case LLMError::Kind::unsupportedImage: return QStringLiteral("unsupportedImage");
    }
    return QString();
}
