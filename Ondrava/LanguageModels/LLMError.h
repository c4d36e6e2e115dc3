#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error of the model layer: a kind that selects the user text, a diagnostic message
// and the service's display name.
class LLMError : public std::exception
{
public:
    enum class Kind { noKey, noModel, auth, rateLimit, badRequest, server, network, unsupportedImage };

    LLMError(Kind kind, QString message, QString provider = QString());

    Kind kind;
    QString message;
    QString provider;
    // A network error that is a time-out: the service stopped answering.
    bool timedOut = false;
    // What the kind's words leave out, where the failure tells more: the address answered with
    // a web page, nothing listens at an address on this machine, the keyring holding the key
    // is locked, the reply asked for more tool calls at once than are taken, a search service
    // did not answer in time. `address` is the address asked (web page, nothing listening, the
    // search service).
    enum class Cause { none, webPage, nothingListening, keyringLocked, tooManyToolCalls, searchUnanswered };
    Cause cause = Cause::none;
    QString address;
    // A server failure in the service's own words (an error object's message, a plain-text
    // body), which its text then gives; empty when it said nothing readable.
    QString serviceWords;
    static LLMError withCause(Kind kind, Cause cause, QString message, QString provider, QString address = QString());
    // The Chinese text of a cause, its "%@" the address; none for `none`.
    static const char *causeKey(Cause cause);
    // The Chinese text of a server failure told in the service's words, its "%@" those words.
    static const char *serviceWordsKey();
    // What a reply body or an error object says of a failure, as `serviceWords` takes it: cut
    // to one short paragraph; empty for a web page or nothing at all.
    static QString readableWords(const QString &text);

    // The user text in `language` ("en" English, anything else Chinese).
    QString localizedMessage(const QString &language) const;
    // The user text in the current interface language; the cloud service has texts of its own.
    QString errorDescription() const;
    // The user text and, except for refusals, the diagnostic message on a line of its own.
    QString detailText() const;

    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

QString llmErrorKindName(LLMError::Kind kind);
