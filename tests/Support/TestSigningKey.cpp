/*
 * Generates an RSA key pair, gives out its public half as a JWK and builds signed tokens. Header
 * and claims are dumped as JSON, base64url encoded and joined by a dot; the signature covers
 * exactly that text and becomes the third part.
 */
#include "TestSigningKey.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

TestSigningKey::TestSigningKey(std::string id)
    : kid(std::move(id))
    , m_key(EVP_RSA_gen(2048), EVP_PKEY_free)
{
}

json TestSigningKey::jwk() const
{
    return json{{"kty", "RSA"}, {"kid", kid}, {"alg", "RS256"}, {"use", "sig"},
                {"n", base64Url(param(OSSL_PKEY_PARAM_RSA_N))}, {"e", base64Url(param(OSSL_PKEY_PARAM_RSA_E))}};
}

std::string TestSigningKey::sign(const json &header, const json &claims) const
{
    const std::string signedPart = base64Url(QByteArray::fromStdString(header.dump())) + '.'
                                   + base64Url(QByteArray::fromStdString(claims.dump()));
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_key.get());
    // With a null buffer this call only reports the largest signature size, 256 bytes for a
    // 2048-bit key.
    EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(signedPart.data()), signedPart.size());
    QByteArray signature(qsizetype(length), '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                   reinterpret_cast<const unsigned char *>(signedPart.data()), signedPart.size());
    EVP_MD_CTX_free(ctx);
    signature.resize(qsizetype(length));
    return signedPart + '.' + base64Url(signature);
}

std::string TestSigningKey::sign(const json &claims) const
{
    return sign(json{{"alg", "RS256"}, {"kid", kid}, {"typ", "JWT"}}, claims);
}

std::string TestSigningKey::base64Url(const QByteArray &bytes)
{
    // Tokens carry no padding: a 256-byte signature becomes 342 characters instead of 344.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

QByteArray TestSigningKey::param(const char *name) const
{
    // Starting from null makes OpenSSL allocate the number, which is why it is freed below.
    BIGNUM *value = nullptr;
    EVP_PKEY_get_bn_param(m_key.get(), name, &value);
    // BN_num_bytes leaves out leading zeros: the exponent 65537 gives three bytes, encoded as
    // AQAB.
    QByteArray out(BN_num_bytes(value), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char *>(out.data()));
    BN_free(value);
    return out;
}
