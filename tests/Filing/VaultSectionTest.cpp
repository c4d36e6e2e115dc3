#include "AppLanguage.h"
#include "DocCard.h"
#include "Document.h"
#include "Person.h"
#include "VaultSection.h"

#include <gtest/gtest.h>

namespace {

const Day kVaultToday = *Day::make(2025, 3, 10);

std::shared_ptr<Document> doc(qint64 id, const QString &type, std::optional<qint64> person,
                              std::optional<int> expiresIn = std::nullopt, const QString &number = QString())
{
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<qint64> expiry;
    if (expiresIn)
        expiry = kVaultToday.adding(*expiresIn).dayNumber();
    return std::make_shared<Document>(id, type, QString(), number, QString(), std::nullopt, expiry, QString(),
                                      std::nullopt, now, now, person);
}

std::shared_ptr<Person> person(qint64 id, const QString &name)
{
    return std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                                    QDateTime::currentDateTime(), QString(), QString(), QString(), QString(), false,
                                    QString());
}

QList<QList<qint64>> shape(const QList<VaultSection> &sections, QList<qint64> *owners)
{
    QList<QList<qint64>> out;
    for (const auto &section : sections) {
        owners->append(section.ownerId);
        QList<qint64> ids;
        for (const auto &d : section.docs)
            ids << d->id();
        out << ids;
    }
    return out;
}

TEST(VaultSection, GroupsByOwnerInTheVaultsOrder)
{
    const auto mother = person(10, QStringLiteral("妈妈"));
    const auto brother = person(11, QStringLiteral("哥哥"));
    const auto self = person(12, QStringLiteral("我自己"));
    const QList<std::shared_ptr<Person>> everyone{brother, mother, self};
    const QList<std::shared_ptr<Person>> shown{brother, mother};
    const struct
    {
        const char *name;
        QList<std::shared_ptr<Document>> docs;
        std::optional<qint64> selfId;
        QList<qint64> owners;
        QList<QList<qint64>> ids;
    } cases[] = {
        {"nothing: the user's empty group, then every person", {}, std::nullopt, {0, 11, 10}, {{}, {}, {}}},
        {"people with documents before those without, unknown owners last",
         {doc(1, "passport", 10), doc(2, "id_card", 99), doc(3, "id_card", std::nullopt)},
         std::nullopt,
         {0, 10, 11, -1},
         {{3}, {1}, {}, {2}}},
        {"without owner always the user's, also with a bound self",
         {doc(1, "passport", std::nullopt), doc(2, "id_card", 12)},
         12,
         {0, 11, 10},
         {{2, 1}, {}, {}}},
        {"catalogue order, unknown types last, then record number",
         {doc(5, "zzz_unknown", std::nullopt), doc(4, "passport", std::nullopt), doc(3, "passport", std::nullopt),
          doc(2, "id_card", std::nullopt)},
         std::nullopt,
         {0, 11, 10},
         {{2, 3, 4, 5}, {}, {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> owners;
        const auto ids = shape(VaultSection::build(c.docs, shown, c.selfId, everyone), &owners);
        EXPECT_EQ(owners, c.owners);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(DocCard, LevelStatusAndTail)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    const struct
    {
        const char *type;
        std::optional<int> expiresIn;
        DocLevel level;
        QString status;
    } cases[] = {
        {"passport", 100, DocLevel::soon, QStringLiteral("还有 100 天")},
        {"id_card", 100, DocLevel::ok, QStringLiteral("还有 100 天")},
        {"id_card", 0, DocLevel::urgent, QStringLiteral("今天到期")},
        {"id_card", -3, DocLevel::expired, QStringLiteral("已过期 3 天")},
        {"id_card", std::nullopt, DocLevel::none, QStringLiteral("长期")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const DocCard card = DocCard::make(*doc(1, QString::fromLatin1(c.type), std::nullopt, c.expiresIn), kVaultToday);
        EXPECT_EQ(card.level, c.level);
        EXPECT_EQ(card.status, c.status);
    }
    EXPECT_EQ(DocCard::make(*doc(1, "zzz_unknown", std::nullopt, std::nullopt, "A1234567"), kVaultToday).tail,
              QStringLiteral("尾号 4567"));
    EXPECT_FALSE(DocCard::make(*doc(1, "passport", std::nullopt), kVaultToday).tail);
    // The user's cards: without a bound self, the documents without owner.
    const QList<std::shared_ptr<Document>> docs{doc(2, "passport", std::nullopt), doc(3, "id_card", 7)};
    EXPECT_EQ(DocCard::cards(0, docs, std::nullopt, kVaultToday).size(), 1);
    EXPECT_EQ(DocCard::cards(0, docs, 7, kVaultToday).size(), 2);
    EXPECT_EQ(DocCard::cards(7, docs, std::nullopt, kVaultToday).first().id, 3);
}

} // namespace
