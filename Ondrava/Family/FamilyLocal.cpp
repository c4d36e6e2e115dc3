#include "FamilyLocal.h"

#include "AppDefaults.h"
#include "SyncState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

QString key(const QString &name)
{
    return QStringLiteral("family.") + name;
}

const QString migratedKey = QStringLiteral("family.migrated");

} // namespace

FamilyLocal::FamilyLocal(AppDefaults &defaults, SyncState *state)
    : m_defaults(defaults)
    , m_state(state)
{
    migrate();
}

bool FamilyLocal::hasState() const
{
    return m_state && m_state->isOpen();
}

const QStringList &FamilyLocal::names()
{
    static const QStringList list = {QStringLiteral("selfPersonUid"), QStringLiteral("memberUid"),
                                     QStringLiteral("familyName"),    QStringLiteral("provisional"),
                                     QStringLiteral("pendingRotateAt"), QStringLiteral("seenPeople"),
                                     QStringLiteral("mergeAsked"),    QStringLiteral("mergedPrivate")};
    return list;
}

void FamilyLocal::migrate()
{
    if (!hasState())
        return;
    const auto done = m_state->local(migratedKey);
    // An unreadable table is not "never migrated": copying then could overwrite newer values.
    if (!done.ok || done.value)
        return;
    for (const QString &name : names()) {
        const QString full = key(name);
        if (m_defaults.contains(full))
            m_state->setLocal(full, m_defaults.string(full));
    }
    m_state->setLocal(migratedKey, QStringLiteral("1"));
}

std::optional<QString> FamilyLocal::get(const QString &name) const
{
    const QString full = key(name);
    if (hasState())
        return m_state->local(full).value;
    if (!m_defaults.contains(full))
        return std::nullopt;
    return m_defaults.string(full);
}

void FamilyLocal::set(const QString &name, const std::optional<QString> &value)
{
    const QString full = key(name);
    if (hasState())
        m_state->setLocal(full, value);
    if (value)
        m_defaults.setValue(full, *value);
    else
        m_defaults.remove(full);
}

std::optional<qint64> FamilyLocal::parseInt64(const QString &text)
{
    int start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    if (start >= text.size())
        return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> FamilyLocal::pendingRotateAt() const
{
    const auto text = get(QStringLiteral("pendingRotateAt"));
    if (!text)
        return std::nullopt;
    return parseInt64(*text);
}

void FamilyLocal::reset()
{
    for (const QString &name : names())
        set(name, std::nullopt);
}

QString FamilyLocal::encodeStringSet(const QSet<QString> &values)
{
    QStringList sorted(values.cbegin(), values.cend());
    // UTF-16 order differs from scalar order above the surrogates; compare code points.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    QJsonArray array;
    for (const QString &value : sorted)
        array.append(value);
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    if (json.isEmpty())
        return QStringLiteral("[]");
    return QString::fromUtf8(json);
}

QSet<QString> FamilyLocal::decodeStringSet(const std::optional<QString> &text)
{
    if (!text)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QSet<QString> out;
    const QJsonArray array = doc.array();
    for (const auto &item : array) {
        if (!item.isString())
            return {};
        out.insert(item.toString());
    }
    return out;
}

QSet<QString> FamilyLocal::stringSet(const QString &name) const
{
    return decodeStringSet(get(name));
}

void FamilyLocal::setStringSet(const QString &name, const QSet<QString> &values)
{
    set(name, encodeStringSet(values));
}

void FamilyLocal::markPeopleSeen(const QStringList &uids)
{
    if (uids.isEmpty())
        return;
    QSet<QString> seen = stringSet(QStringLiteral("seenPeople"));
    const qsizetype before = seen.size();
    for (const QString &uid : uids)
        seen.insert(uid);
    if (seen.size() != before)
        setStringSet(QStringLiteral("seenPeople"), seen);
}
