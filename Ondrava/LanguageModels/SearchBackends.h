#pragma once

#include "CancelToken.h"
#include "LLMTypes.h"
#include "ProviderCatalog.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>

class QNetworkAccessManager;

// Web search through the model services themselves: the Responses interface with its
// web-search tool, or a service's own search endpoint.
class SearchBackends
{
public:
    struct Fields
    {
        const char *title;
        const char *site;
        const char *date;
        const char *snippet;
        const char *link;
    };

    explicit SearchBackends(QNetworkAccessManager *session, std::chrono::milliseconds timeout = std::chrono::seconds(30));


    // One query as one text: the service's short answer, or a numbered list of results. Throws LLMError.
    QCoro::Task<QString> search(SearchKind kind, LLMConfig config, QString query, CancelToken cancel = CancelToken());
    // Whether the service searches the web for this model; other failures pass on.
    QCoro::Task<bool> probe(LLMConfig config, CancelToken cancel = CancelToken());
    // One JSON request; the reply object.
    QCoro::Task<nlohmann::json> post(QString address, LLMConfig config, nlohmann::json body, CancelToken cancel);

    static QString formatResults(const std::vector<nlohmann::json> &results, const Fields &fields);

private:
    QCoro::Task<QString> searchResponses(const LLMConfig &config, const QString &query, const CancelToken &cancel);
    QCoro::Task<QString> searchEndpoint(SearchKind kind, const LLMConfig &config, const QString &query,
                                        const CancelToken &cancel);

    QPointer<QNetworkAccessManager> m_session;
    std::chrono::milliseconds m_timeout;
};
