/*
 * Finds secrets written into free text and masks them, generates and scores passwords, and
 * computes time-based one-time codes. The scrubber uses one keyword table twice: joined into a
 * single pattern that locates a keyword and its value, then row by row to decide which field type
 * the keyword stands for. `scrub` is built on `scan`, so both agree on what counts as a secret.
 * The rest are independent functions that keep no state between calls; randomness and the HMAC
 * come from `AssetCrypto`.
 */
#include "AssetSecrets.h"

#include "AssetCrypto.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

struct KeywordRow
{
    // A regular expression fragment, not plain text. Groups inside it must be non-capturing, as in
    // `(?:密钥|secret)`: a capturing one would shift the numbering, and `scan` reads the value from
    // group 2.
    const char *pattern;
    AssetFieldType type;
};

const KeywordRow keywordRows[] = {
    {"密码", AssetFieldType::password},
    {"口令", AssetFieldType::password},
    {"password", AssetFieldType::password},
    {"passwd", AssetFieldType::password},
    {"pwd", AssetFieldType::password},
    {"api[ _-]?key", AssetFieldType::apiKey},
    {"secret[ _-]?key", AssetFieldType::apiKey},
    {"access[ _-]?token", AssetFieldType::apiKey},
    {"2fa ?(?:密钥|secret)", AssetFieldType::totp},
    {"totp", AssetFieldType::totp},
    {"助记词", AssetFieldType::secret},
    {"私钥", AssetFieldType::secret},
    {"private[ _-]?key", AssetFieldType::secret},
};

// Compared with the start of the lower-cased value, so entries must be in lower case. In "密码是什么来着"
// the value found is "什么来着", which is a question and not a password.
const char *const questionWords[] = {"多少", "什么", "啥", "几", "哪", "怎么", "如何", "没有", "错误", "忘了", "忘记", "不对",
                                     "正确", "对的", "the ", "what", "wrong", "correct", "incorrect", "right",
                                     "required", "invalid", "reset"};

constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &detector()
{
    static const QRegularExpression pattern = [] {
        QStringList keywords;
        for (const KeywordRow &row : keywordRows)
            keywords << QString::fromUtf8(row.pattern);
        // Group 1 is the keyword and group 2 the value, which needs at least four characters and
        // ends at a space, quote, comma, semicolon or Chinese full stop. "pwd = hunter22, ok"
        // gives "pwd" and "hunter22".
        const QString text = QStringLiteral("(") + keywords.join(QLatin1Char('|'))
                             + QStringLiteral(")\\s*(?:是|为|改成|改为|设为|:|：|=)\\s*[\"'“「]?([^\\s\"'”」，,。;；]{4,})");
        QRegularExpression re(text, patternOptions);
        re.optimize();
        return re;
    }();
    return pattern;
}

const QList<std::pair<QRegularExpression, AssetFieldType>> &anchoredRows()
{
    static const QList<std::pair<QRegularExpression, AssetFieldType>> rows = [] {
        QList<std::pair<QRegularExpression, AssetFieldType>> out;
        for (const KeywordRow &row : keywordRows) {
            // The group makes both anchors apply to the entire fragment, even if it holds
            // alternatives at its top level.
            QRegularExpression re(QStringLiteral("^(?:") + QString::fromUtf8(row.pattern) + QStringLiteral(")$"),
                                  patternOptions);
            if (re.isValid())
                out.append({re, row.type});
        }
        return out;
    }();
    return rows;
}

bool isQuestion(const QString &value)
{
    const QString lowered = value.toLower();
    for (const char *word : questionWords) {
        if (lowered.startsWith(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

// A uniform index below `bound` without modulo bias: the high word of a 64 × 64-bit product,
// redrawn when the low word falls below the rejection threshold.
quint64 uniformIndex(quint64 bound)
{
    // This is 2^64 mod `bound`, the number of draws to reject so that the rest divide evenly. For
    // a bound of 10 it is 6; for a power of two such as 8 it is 0 and nothing is redrawn. `bound`
    // must not be 0.
    const quint64 threshold = (0 - bound) % bound;
    while (true) {
        quint64 draw = 0;
        const QByteArray bytes = AssetCrypto::randomBytes(8);
        std::memcpy(&draw, bytes.constData(), 8);
        const unsigned __int128 product = (unsigned __int128)draw * bound;
        if (quint64(product) >= threshold)
            return quint64(product >> 64);
    }
}

} // namespace

namespace SecretScrubber {

// Positions are UTF-16 offsets into `text` and cover the value alone. "api key: abcd1234" gives
// start 9, length 8 and type `apiKey`. Hits come in text order without overlapping, which `scrub`
// depends on.
QList<Hit> scan(const QString &text)
{
    QList<Hit> hits;
    auto matches = detector().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart(1) < 0 || match.capturedStart(2) < 0)
            continue;
        const QString value = match.captured(2);
        if (isQuestion(value))
            continue;
        const QString keyword = match.captured(1).toLower();
        // Applies when no single row matches the keyword on its own.
        AssetFieldType type = AssetFieldType::password;
        for (const auto &[row, rowType] : anchoredRows()) {
            if (row.match(keyword).hasMatch()) {
                type = rowType;
                break;
            }
        }
        hits << Hit{match.capturedStart(2), match.capturedLength(2), value, type};
    }
    return hits;
}

QString scrub(const QString &text)
{
    const QList<Hit> hits = scan(text);
    if (hits.isEmpty())
        return text;
    QString out = text;
    // Works from the last hit to the first, because the mask may differ in length from the value
    // and would shift the offsets of the hits after it.
    for (auto it = hits.crbegin(); it != hits.crend(); ++it)
        out.replace(it->start, it->length, QString::fromUtf16(mask));
    return out;
}

} // namespace SecretScrubber

namespace AssetSecrets {

QString generatePassword(int length, bool upper, bool digits, bool symbols)
{
    // The pools leave out the look-alikes l, I, O, 0 and 1. Lower case is in use whatever the
    // flags say, so there is a pool to draw from in any case.
    QList<QString> pools{QStringLiteral("abcdefghijkmnopqrstuvwxyz")};
    if (upper)
        pools << QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    if (digits)
        pools << QStringLiteral("23456789");
    if (symbols)
        pools << QStringLiteral("!@#$%^&*-_=+?");
    const QString all = pools.join(QString());
    QString out;
    // One character from each chosen pool guarantees that every requested class appears. This
    // outranks `length`: asking for 2 with all classes on gives 4 characters.
    for (const QString &pool : pools)
        out += pool.at(qsizetype(uniformIndex(quint64(pool.size()))));
    while (out.size() < length)
        out += all.at(qsizetype(uniformIndex(quint64(all.size()))));
    // Without this shuffle the first characters would reveal their class, as they were drawn in
    // pool order. Position i swaps with one from i to the end, itself included, which makes all
    // orders equally likely.
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        const qsizetype j = i + qsizetype(uniformIndex(quint64(out.size() - i)));
        std::swap(out[i], out[j]);
    }
    return out;
}

double passwordStrength(const QString &value)
{
    if (value.isEmpty())
        return 0;
    bool lower = false, upper = false, digit = false, other = false;
    for (const char32_t c : value.toUcs4()) {
        if (QChar::isLower(c))
            lower = true;
        else if (QChar::isUpper(c))
            upper = true;
        if (QChar::isNumber(c))
            digit = true;
        else if (!QChar::isLetter(c))
            other = true;
    }
    // The score is length times log2 of the combined alphabet size: "abc123" has a pool of 36 and
    // scores about 31 bits. Letters without case, such as Chinese characters, add no pool, so the
    // floor of 2 keeps such text at one bit per unit instead of taking the logarithm of 0.
    const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (other ? 32 : 0);
    return double(value.size()) * std::log2(double(std::max(pool, 2)));
}

QString strengthClass(const QString &value)
{
    static const char *const names[] = {"weak", "fair", "strong", "excellent"};
    return QLatin1String(names[int(StrengthLevels::fromScore(passwordStrength(value)))]);
}

// Accepts lower case and skips spaces, hyphens and padding; any other character outside the
// alphabet fails the whole text. Empty input gives an empty array, not a failure, so `totpCode`
// checks for both.
std::optional<QByteArray> base32Decode(const QString &text)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text.toUpper()) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('=') || c == QLatin1Char('-'))
            continue;
        const qsizetype value = alphabet.indexOf(c);
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            // Emits the oldest eight pending bits. "ME" is 12 and 4, so the buffer holds 388 in
            // ten bits, and 388 >> 2 is 97, the letter a. The two bits left at the end are
            // dropped. Bits shifted out of the top of the buffer were emitted earlier.
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

std::optional<QString> totpCode(const QString &secret, qint64 secondsSince1970, int period, int digits)
{
    const auto key = base32Decode(secret);
    // Nine digits is the most that works, since the modulus 10^9 fits in 32 bits and 10^10 does
    // not.
    if (!key || key->isEmpty() || period <= 0 || digits <= 0 || digits >= 10)
        return std::nullopt;
    const quint64 counter = secondsSince1970 < 0 ? 0 : quint64(secondsSince1970) / quint64(period);
    QByteArray message(8, 0);
    // The counter goes in with its highest byte first, whatever the machine's own byte order. At
    // second 59 with a period of 30 it is 1, so only the last byte is set.
    for (int i = 0; i < 8; ++i)
        message[7 - i] = char((counter >> (8 * i)) & 0xff);
    const QByteArray mac = AssetCrypto::hmacSha1(*key, message);
    // The low four bits give an offset of 0 to 15, so the four bytes read from there end at index
    // 18 at most, inside the 20-byte SHA-1 result.
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    // Clearing the top bit keeps the number within 31 bits. The `quint8` casts stop a negative
    // `char` from spreading its sign over the higher bytes.
    const quint32 number = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) | (quint32(quint8(mac.at(offset + 1))) << 16)
                           | (quint32(quint8(mac.at(offset + 2))) << 8) | quint32(quint8(mac.at(offset + 3)));
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    // Leading zeros belong to the code: 1000042 with six digits gives "000042".
    return QStringLiteral("%1").arg(number % modulus, digits, 10, QLatin1Char('0'));
}

int totpSecondsLeft(qint64 secondsSince1970, int period)
{
    if (period <= 0)
        return 0;
    // The second modulo brings times before 1970 into range. Second 59 with a period of 30 leaves
    // 1, and second 60 leaves the full 30, so a valid period yields 1 to `period` and not 0.
    const qint64 into = ((secondsSince1970 % period) + period) % period;
    return int(period - into);
}

} // namespace AssetSecrets
