#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>

#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

// An RSA key made for the test, as an identity provider signs its tokens with: its public half
// as a JWK, RS256 signatures.
class TestSigningKey
{
public:
    explicit TestSigningKey(std::string id = "k1");

    nlohmann::json jwk() const;
    // The token of `claims` under `header`, signed whatever the header says.
    std::string sign(const nlohmann::json &header, const nlohmann::json &claims) const;
    // The same under the header a provider writes: RS256, this key's id, JWT.
    std::string sign(const nlohmann::json &claims) const;

    static std::string base64Url(const QByteArray &bytes);

    std::string kid;

private:
    QByteArray param(const char *name) const;

    std::shared_ptr<EVP_PKEY> m_key;
};
