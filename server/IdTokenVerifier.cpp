/*
 * Checks signed identity tokens (JWTs with RS256) against a configured list of providers and hands
 * the caller either the claims or nothing. A token is split and decoded, its key is looked up by
 * id, and its signature must hold before its claims are parsed and tested. Each provider has one
 * shared key record, created by `check` and filled by `fetch`. When that record is too old or
 * lacks the key, the check is parked in it and run once more after the download, so the result may
 * arrive during the call or later.
 */
#include "IdTokenVerifier.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

using json = nlohmann::json;

namespace {

// Beyond this age a key set is downloaded again even if it holds the wanted id.
constexpr qint64 keysLifetimeMs = 60 * 60 * 1000;
// The least age of a key set before an unknown id may cause another download: with keys 30 s old
// such a token is refused at once, with keys 61 s old they are fetched first.
constexpr qint64 refetchGapMs = 60 * 1000;
// Applied to the issue time only; the expiry gets no allowance.
constexpr qint64 clockSkewMs = 5 * 60 * 1000;

using PKey = std::shared_ptr<EVP_PKEY>;

// Strict decoding: empty text, padding and any character outside the URL alphabet give nullopt, so
// callers never see a partly decoded value.
std::optional<QByteArray> base64Url(const QByteArray &text)
{
    if (text.isEmpty() || text.contains('='))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

PKey rsaKey(const QByteArray &modulus, const QByteArray &exponent)
{
    // The sizes are in bytes, so the modulus may have 2048 to 8192 bits.
    if (modulus.size() < 256 || modulus.size() > 1024 || exponent.isEmpty() || exponent.size() > 8)
        return nullptr;
    BIGNUM *n = BN_bin2bn(reinterpret_cast<const unsigned char *>(modulus.constData()), int(modulus.size()), nullptr);
    BIGNUM *e = BN_bin2bn(reinterpret_cast<const unsigned char *>(exponent.constData()), int(exponent.size()), nullptr);
    OSSL_PARAM_BLD *build = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *ctx = nullptr;
    // The chain stops at the first failure, leaving later pointers null. The builder refers to `n`
    // and `e` until the parameters are made from it, so both numbers must live that long.
    if (n && e && build && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n)
        && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e) && (params = OSSL_PARAM_BLD_to_param(build))
        && (ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr)) && EVP_PKEY_fromdata_init(ctx) == 1) {
        if (EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
            key = nullptr;
    }
    // Reached on success and failure alike; these free functions accept null. The finished key
    // does not depend on what is released here.
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(n);
    BN_free(e);
    return key ? PKey(key, EVP_PKEY_free) : nullptr;
}

bool verifyRs256(EVP_PKEY *key, const QByteArray &signedPart, const QByteArray &signature)
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Only 1 means a valid signature; 0 and negative results both count as failure.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(signedPart.constData()), size_t(signedPart.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

// Reads a time claim in whole seconds, dropping any fraction; nullopt when it is missing, not a
// number or out of range.
std::optional<qint64> seconds(const json &claims, const char *name)
{
    const auto it = claims.find(name);
    if (it == claims.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    // Written as a negated range so that NaN fails too. The upper bound keeps the later conversion
    // to milliseconds below 1e14, far inside a qint64.
    if (!(value > 0 && value < 1e11))
        return std::nullopt;
    return qint64(value);
}

bool equalTexts(const QByteArray &a, const QByteArray &b)
{
    // Two empty texts do not match, so a missing claim can never pass. The comparison takes the
    // same time wherever the first difference lies.
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

// The key state of one provider, held by shared pointer so that a running download and the map
// refer to the same record.
struct IdTokenVerifier::Keys
{
    QHash<QString, PKey> byId;
    // Clock time at which the last download ended, successful or not; -1 until then.
    qint64 fetchedMs = -1;
    bool fetching = false;
    // Checks parked until the running download ends.
    QList<std::function<void()>> waiting;
};

IdTokenVerifier::IdTokenVerifier(QList<Provider> providers, std::function<qint64()> clock, QObject *parent)
    : QObject(parent)
    , m_providers(std::move(providers))
    , m_clock(std::move(clock))
{
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

IdTokenVerifier::~IdTokenVerifier() = default;

bool IdTokenVerifier::knows(const QString &provider) const
{
    return std::any_of(m_providers.begin(), m_providers.end(), [&](const Provider &p) { return p.name == provider; });
}

// Refuses unknown providers and oversized input before any decoding or download. `done` gets
// nullopt for every refusal, without a reason.
void IdTokenVerifier::verify(const QString &provider, const QString &token, const QString &rawNonce, Done done)
{
    const auto it = std::find_if(m_providers.begin(), m_providers.end(), [&](const Provider &p) { return p.name == provider; });
    if (it == m_providers.end() || token.size() > maxTokenBytes || rawNonce.isEmpty() || rawNonce.size() > 512)
        return done(std::nullopt);
    check(*it, token.toLatin1(), rawNonce, std::move(done), false);
}

// `fetched` is true on the second pass, after a download, and bars another one, so a token causes
// at most one round of waiting.
void IdTokenVerifier::check(const Provider &provider, const QByteArray &token, const QString &rawNonce, Done done,
                            bool fetched)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return done(std::nullopt);
    const auto headerBytes = base64Url(parts.at(0));
    const auto payloadBytes = base64Url(parts.at(1));
    const auto signature = base64Url(parts.at(2));
    if (!headerBytes || !payloadBytes || !signature)
        return done(std::nullopt);
    // Parsing without exceptions: malformed text yields a discarded value, which fails the object
    // test below.
    const json header = json::parse(headerBytes->toStdString(), nullptr, false);
    // Only RS256: a token may not pick a weaker algorithm, or none.
    if (!header.is_object() || header.value("alg", json()) != "RS256" || !header.contains("kid")
        || !header["kid"].is_string())
        return done(std::nullopt);
    // Safe to index only after the `contains` test, since a const json object must not be indexed
    // with a missing key.
    const QString kid = QString::fromStdString(header["kid"].get<std::string>());

    auto &keys = m_keys[provider.name];
    if (!keys)
        keys = std::make_shared<Keys>();
    const qint64 now = m_clock();
    const bool stale = keys->fetchedMs < 0 || now - keys->fetchedMs > keysLifetimeMs;
    const bool unknown = !keys->byId.contains(kid);
    if (!fetched && (stale || (unknown && now - keys->fetchedMs > refetchGapMs))) {
        // The continuation may run long after this call has returned, so it owns copies of
        // everything it needs.
        Provider copy = provider;
        return fetch(provider, [this, copy, token, rawNonce, done] { check(copy, token, rawNonce, done, true); });
    }
    const PKey key = keys->byId.value(kid);
    // The signature covers the first two parts as sent, still encoded, joined by the dot.
    if (!key || !verifyRs256(key.get(), parts.at(0) + '.' + parts.at(1), *signature))
        return done(std::nullopt);

    const json claims = json::parse(payloadBytes->toStdString(), nullptr, false);
    if (!claims.is_object())
        return done(std::nullopt);
    // A missing or non-text claim reads as empty, which the checks below treat like any other
    // value.
    const auto text = [&](const char *name) {
        const auto it = claims.find(name);
        return it != claims.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    if (!provider.issuers.contains(text("iss")))
        return done(std::nullopt);
    bool audienceOk = false;
    // The audience may be one text or a list; one match in the list is enough.
    if (const auto aud = claims.find("aud"); aud != claims.end()) {
        if (aud->is_string())
            audienceOk = provider.audiences.contains(QString::fromStdString(aud->get<std::string>()));
        else if (aud->is_array())
            for (const auto &entry : *aud)
                audienceOk = audienceOk || (entry.is_string() && provider.audiences.contains(QString::fromStdString(entry.get<std::string>())));
    }
    const auto expires = seconds(claims, "exp");
    const auto issued = seconds(claims, "iat");
    // With `now` at 1,000,000 ms, an expiry of 1000 s is already refused and 1001 s passes; an
    // issue time of 1300 s passes and 1301 s is refused.
    if (!audienceOk || !expires || *expires * 1000 <= now || (issued && *issued * 1000 > now + clockSkewMs))
        return done(std::nullopt);
    // The token carries the lower-case hex SHA-256 of the raw nonce, not the nonce itself.
    const QByteArray expectedNonce = QCryptographicHash::hash(rawNonce.toUtf8(), QCryptographicHash::Sha256).toHex();
    if (!equalTexts(text("nonce").toLatin1(), expectedNonce))
        return done(std::nullopt);
    Claims out;
    out.subject = text("sub");
    if (out.subject.isEmpty() || out.subject.size() > 255)
        return done(std::nullopt);
    const auto verified = claims.find("email_verified");
    // Apple writes the flag as the text "true".
    const bool emailVerified = verified != claims.end()
        && ((verified->is_boolean() && verified->get<bool>()) || (verified->is_string() && verified->get<std::string>() == "true"));
    // An unverified address is left out, but the token is still accepted.
    if (emailVerified)
        out.email = text("email");
    done(out);
}

// Expects the provider's record to exist already. Callers that arrive during a download join its
// queue instead of starting a second one.
void IdTokenVerifier::fetch(const Provider &provider, std::function<void()> then)
{
    auto keys = m_keys[provider.name];
    keys->waiting.append(std::move(then));
    if (keys->fetching)
        return;
    keys->fetching = true;
    QNetworkRequest request(provider.keysUrl);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting still emits `finished`, with an error, so the parked checks run all the same.
        if (received > maxKeySetBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, keys, name = provider.name] {
        reply->deleteLater();
        keys->fetching = false;
        // A failed fetch also counts, so a flood of unknown key ids cannot make one fetch each.
        keys->fetchedMs = m_clock();
        if (reply->error() == QNetworkReply::NoError) {
            const json set = json::parse(reply->read(maxKeySetBytes).toStdString(), nullptr, false);
            if (set.is_object() && set.contains("keys") && set["keys"].is_array()) {
                QHash<QString, PKey> fresh;
                for (const auto &jwk : set["keys"]) {
                    // An unusable entry is skipped without spoiling the rest of the set.
                    if (!jwk.is_object() || jwk.value("kty", json()) != "RSA" || !jwk.contains("kid") || !jwk["kid"].is_string()
                        || !jwk.contains("n") || !jwk["n"].is_string() || !jwk.contains("e") || !jwk["e"].is_string())
                        continue;
                    const auto n = base64Url(QByteArray::fromStdString(jwk["n"].get<std::string>()));
                    const auto e = base64Url(QByteArray::fromStdString(jwk["e"].get<std::string>()));
                    if (!n || !e)
                        continue;
                    if (PKey key = rsaKey(*n, *e))
                        fresh.insert(QString::fromStdString(jwk["kid"].get<std::string>()), key);
                }
                // Replaces the whole set, so keys the provider has withdrawn disappear. After a
                // failed or malformed download the previous set stays.
                keys->byId = fresh;
            }
        } else {
            qWarning("the keys of %s could not be fetched: %s", qPrintable(name), qPrintable(reply->errorString()));
        }
        // The queue is emptied before the calls, so a check parked by one of them lands in a new
        // list, not the one being walked.
        const auto waiting = std::exchange(keys->waiting, {});
        for (const auto &next : waiting)
            next();
    });
}
