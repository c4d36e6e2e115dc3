/*
 * Sends one query to a model service over HTTP and returns the findings as one text. search()
 * chooses between the Responses interface, where the model calls a web-search tool, and the
 * service's own search endpoint. Both paths go through post(), which checks key and address,
 * applies the timeout and reports failures as LLMError. probe() reuses the Responses path and
 * turns the kind of error into its answer, so the kind chosen at each throw is part of the
 * behaviour.
 */
#include "SearchBackends.h"

#include "AppLanguage.h"
#include "EndpointPolicy.h"
#include "HttpExchange.h"
#include "LLMError.h"
#include "OpenAIClient.h"
#include "ReceivedJson.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

namespace {

const char *const kNoSearch = QT_TRANSLATE_NOOP("Ondrava", "该服务不支持联网搜索");
const char *const kUnreadable = QT_TRANSLATE_NOOP("Ondrava", "搜索返回的内容无法解析");
const char *const kNoResults = QT_TRANSLATE_NOOP("Ondrava", "搜索没有返回结果");
const char *const kNotSearched = QT_TRANSLATE_NOOP("Ondrava", "没有执行联网搜索（服务商可能没开通联网插件）");

const char kInstruction[] = "请联网搜索并简洁回答（给出关键事实、数字和日期，注明信息来源网站名）。\n用搜索问题的语言回答。\n";

LLMError searchError(LLMError::Kind kind, const char *key, const LLMConfig &config)
{
    return LLMError(kind, localizedText(QString::fromUtf8(key)), config.providerName);
}

// A missing or non-string member gives an empty string, so formatResults() only has to test for
// emptiness.
QString field(const nlohmann::json &object, const char *name)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

SearchBackends::SearchBackends(QNetworkAccessManager *session, std::chrono::milliseconds timeout)
    : m_session(session), m_timeout(timeout)
{
}

// The parameters are taken by value: they live in the coroutine's frame and stay valid while the
// request is awaited.
QCoro::Task<nlohmann::json> SearchBackends::post(QString address, LLMConfig config, nlohmann::json body,
                                                  CancelToken cancel)
{
    const QString key = config.apiKey.trimmed();
    if (key.isEmpty())
        throw LLMError(LLMError::Kind::noKey, QStringLiteral("missing api key"), config.providerName);
    const QUrl url = checkedEndpoint(address, config.providerName);
    if (!m_session)
        throw LLMError(LLMError::Kind::network, QStringLiteral("no network session"), config.providerName);

    std::exception_ptr failure;
    int status = 0;
    QByteArray bytes;
    try {
        // With the replace handler, invalid UTF-8 in the body becomes replacement characters; the
        // default handler would throw.
        const QByteArray payload = QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        HttpExchange exchange(m_session, HttpExchange::jsonRequest(url, QByteArrayLiteral("application/json"), key),
                              payload, m_timeout, cancel);
        exchange.setDeadline(m_timeout);
        status = co_await exchange.status();
        // Read before the status is judged, because the text of an error reply goes into the error
        // thrown below. The limit is 8 MiB, 8388608 bytes.
        bytes = co_await exchange.readAll(8 * 1024 * 1024);
    } catch (const TimeoutError &) {
        // Said as the search's own silence: the chat's service may be answering well.
        const QString where = url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
        LLMError unanswered = LLMError::withCause(LLMError::Kind::network, LLMError::Cause::searchUnanswered,
                                                  QStringLiteral("search timed out"), config.providerName, where);
        unanswered.timedOut = true;
        failure = std::make_exception_ptr(unanswered);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        OpenAIClient::rethrowWrapped(failure, config.providerName, url);

    if (status < 200 || status > 299)
        throw OpenAIClient::httpError(status, OpenAIClient::masked(QString::fromUtf8(bytes), key), false,
                                      config.providerName);
    auto parsed = parseReceivedJson(QByteArrayView(bytes));
    // An array or a bare value is refused here, so callers can look members up by name without
    // checking the top level.
    if (!parsed.is_object())
        throw searchError(LLMError::Kind::server, kUnreadable, config);
    co_return parsed;
}

QCoro::Task<QString> SearchBackends::search(SearchKind kind, LLMConfig config, QString query, CancelToken cancel)
{
    switch (kind) {
    case SearchKind::arkResponses:
    case SearchKind::probe:
        // The helpers may take references because this frame owns the arguments and stays
        // suspended until they finish.
        co_return co_await searchResponses(config, query, cancel);
    case SearchKind::kimiTools:
    case SearchKind::zhipuSearch:
        co_return co_await searchEndpoint(kind, config, query, cancel);
    case SearchKind::none:
        break;
    }
    throw searchError(LLMError::Kind::badRequest, kNoSearch, config);
}

// Uses the Responses path whatever kind the service is listed as. A text backed by a search call
// gives true; a refused request, or an answer written without searching, arrives as badRequest and
// gives false. A missing key, a network failure or an empty answer says nothing about the ability
// and is thrown on.
QCoro::Task<bool> SearchBackends::probe(LLMConfig config, CancelToken cancel)
{
    try {
        co_await search(SearchKind::arkResponses, config, QStringLiteral("今天几号"), cancel);
        co_return true;
    } catch (const LLMError &e) {
        if (e.kind == LLMError::Kind::badRequest || e.kind == LLMError::Kind::unsupportedImage)
            co_return false;
        throw;
    }
}

QCoro::Task<QString> SearchBackends::searchResponses(const LLMConfig &config, const QString &query,
                                                     const CancelToken &cancel)
{
    const QString address = responsesURL(config.baseURL);
    nlohmann::json body = {{"model", config.model.toStdString()},
                           {"input", std::string(kInstruction) + query.toStdString()},
                           {"tools", nlohmann::json::array({{{"type", "web_search"}}})},
                           {"stream", false},
                           {"thinking", {{"type", "disabled"}}}};
    nlohmann::json reply;
    bool retry = false;
    try {
        reply = co_await post(address, config, body, cancel);
    } catch (const LLMError &e) {
        // Some services refuse the "thinking" switch; they get the request once more without it.
        if (e.kind != LLMError::Kind::badRequest)
            throw;
        // Only noted here, since co_await is not allowed inside a catch handler.
        retry = true;
    }
    if (retry) {
        body.erase("thinking");
        // A second refusal is not caught, so probe() sees its badRequest and answers false.
        reply = co_await post(address, config, body, cancel);
    }

    // Used when "output" is absent or not an array: the loop then runs zero times and the
    // empty-answer check reports it. It is a named local because output is only a reference.
    const nlohmann::json empty = nlohmann::json::array();
    auto outputIt = reply.find("output");
    const nlohmann::json &output = outputIt != reply.end() && outputIt->is_array() ? *outputIt : empty;
    QStringList texts;
    bool searched = false;
    for (const auto &entry : output) {
        if (!entry.is_object())
            continue;
        // The null default keeps odd replies harmless: a missing or non-string type compares
        // unequal to both names instead of throwing.
        const auto type = entry.value("type", nlohmann::json());
        if (type == "web_search_call") {
            auto status = entry.find("status");
            // Only an explicit "failed" disqualifies a call; a missing status counts as searched.
            // One such call is enough, even if others failed.
            if (status == entry.end() || !status->is_string() || *status != "failed")
                searched = true;
        }
        if (type != "message")
            continue;
        auto content = entry.find("content");
        if (content == entry.end() || !content->is_array())
            continue;
        for (const auto &part : *content) {
            if (part.is_object() && part.value("type", nlohmann::json()) == "output_text") {
                auto text = part.find("text");
                if (text != part.end() && text->is_string())
                    texts << QString::fromStdString(text->get<std::string>()).trimmed();
            }
        }
    }
    const QString answer = texts.join(u'\n').trimmed();
    // Tested before the search flag on purpose of kind: an empty reply without a search is a
    // server error, which probe() passes on, not a no.
    if (answer.isEmpty())
        throw searchError(LLMError::Kind::server, kNoResults, config);
    // The model answered without using the tool, so the text has no search behind it. The
    // badRequest kind is what makes probe() return false.
    if (!searched)
        throw searchError(LLMError::Kind::badRequest, kNotSearched, config);
    co_return answer;
}

QCoro::Task<QString> SearchBackends::searchEndpoint(SearchKind kind, const LLMConfig &config, const QString &query,
                                                    const CancelToken &cancel)
{
    QString base = config.baseURL.trimmed();
    // Every trailing slash goes, so a base ending in "/v1//" gives "/v1/tools/search" with single
    // slashes.
    while (base.endsWith(u'/'))
        base.chop(1);
    // search() passes only two kinds here, so anything but kimiTools means zhipuSearch.
    const bool kimi = kind == SearchKind::kimiTools;
    const QString address = base + (kimi ? QStringLiteral("/tools/search") : QStringLiteral("/web_search"));
    const nlohmann::json body = kimi ? nlohmann::json{{"text_query", query.toStdString()}, {"limit", 6}}
                                     : nlohmann::json{{"search_query", query.toStdString()},
                                                      {"search_engine", "search_std"},
                                                      {"count", 6}};
    // Filled by position as title, site, date, snippet, link; a swapped name would put its text in
    // the wrong place without an error.
    const Fields fields = kimi ? Fields{"title", "site_name", "date", "snippet", "url"}
                               : Fields{"title", "media", "publish_date", "content", "link"};
    const nlohmann::json reply = co_await post(address, config, body, cancel);
    std::vector<nlohmann::json> results;
    auto list = reply.find(kimi ? "search_results" : "search_result");
    if (list != reply.end() && list->is_array()) {
        for (const auto &element : *list) {
            // Other elements are dropped before the numbering, so the list has no gaps and a reply
            // holding only such elements counts as no results.
            if (element.is_object())
                results.push_back(element);
        }
    }
    if (results.empty())
        throw searchError(LLMError::Kind::server, kNoResults, config);
    co_return formatResults(results, fields);
}

// A first result with title T, site S, no date, snippet N and link L becomes "1. T（S）", then N and
// L on lines of their own. Empty parts leave no brackets or blank lines, but the number stays even
// without a title.
QString SearchBackends::formatResults(const std::vector<nlohmann::json> &results, const Fields &fields)
{
    QStringList entries;
    // The request asks for 6 as well; this bound holds if the service sends more.
    for (size_t i = 0; i < results.size() && i < 6; ++i) {
        const auto &r = results[i];
        QString entry = QString::number(i + 1) + QStringLiteral(". ") + field(r, fields.title);
        QStringList meta;
        for (const char *name : {fields.site, fields.date}) {
            const QString value = field(r, name);
            if (!value.isEmpty())
                meta << value;
        }
        if (!meta.isEmpty())
            entry += QStringLiteral("（") + meta.join(u' ') + QStringLiteral("）");
        for (const char *name : {fields.snippet, fields.link}) {
            const QString value = field(r, name);
            if (!value.isEmpty())
                entry += u'\n' + value;
        }
        entries << entry;
    }
    return entries.join(QStringLiteral("\n\n"));
}
