/*
 * Builds one family home for a test: an in-memory store, the fake engine and the real
 * FamilyHomeScreens wired to both through Deps, with callbacks that write navigation into a list.
 * Helpers create people, documents, members and devices with predictable uids. Store helpers
 * insert without saving, so a test calls save itself; members and devices are returned for the
 * test to put into the engine's lists.
 */
#pragma once

#include "DataStore.h"
#include "Document.h"
#include "FakeFamilyEngine.h"
#include "FamilyHomeScreens.h"
#include "Person.h"

#include <QStringList>

// The services over the fake engine and a store, with navigation and toasts recorded.
struct HomeFixture
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    FakeFamilyEngine engine;
    QStringList routes;
    QStringList toasts;
    // Declared last because its Deps take the addresses of the members above, which must exist
    // before it and be destroyed after it. The callbacks capture `this`, so a fixture must stay
    // where it was built.
    FamilyHomeScreens services{FamilyHomeScreens::Deps{
        &engine, store.get(), nullptr,
        [this](const QString &route, qint64 number, const QString &text) {
            // A zero number and an empty text are left out: person 1 is recorded as "person 1", a
            // member as "familyMember m-new" and going back as "back".
            routes << route + (number ? QStringLiteral(" %1").arg(number) : QString())
                          + (text.isEmpty() ? QString() : QStringLiteral(" ") + text);
        },
        [this] { routes << QStringLiteral("back"); }, [this](const QString &text) { toasts << text; }}};

    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &scope = QStringLiteral("personal"),
                                      const QString &relation = {})
    {
        auto person = std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(),
                                               QString(), QDateTime::currentDateTimeUtc(), QString(), QString(),
                                               QString(), QString(), false, QString());
        // The uid follows from the id, so a test can write u1 for person 1 without keeping the
        // object.
        person->setUid(QStringLiteral("u%1").arg(id));
        person->setScope(scope);
        store->context().insert(person);
        return person;
    }
    // Without an owner the document counts as the user's own, as the self row's subtitle shows.
    void addDocument(qint64 id, std::optional<qint64> owner)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto doc = std::make_shared<Document>(id, QStringLiteral("身份证"), QStringLiteral("身份证"), QString(),
                                              QString(), std::nullopt, std::nullopt, QString(), std::nullopt, now,
                                              now, owner);
        doc->setUid(QStringLiteral("d%1").arg(id));
        store->context().insert(doc);
    }
    std::shared_ptr<FamilyMember> member(const QString &uid, const QString &name,
                                         const std::optional<QString> &personUid = std::nullopt)
    {
        return std::make_shared<FamilyMember>(uid, personUid, name, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
    }
    std::shared_ptr<FamilyDevice> device(const QString &memberUid, const QString &id)
    {
        return std::make_shared<FamilyDevice>(memberUid, id, id, QStringLiteral("linux"), QString());
    }
};

inline SyncPeer homePeer(const QString &id, const QString &platform, const QString &app, const QString &name = {})
{
    SyncPeer peer;
    peer.id = id;
    peer.info.platform = platform;
    peer.info.app = app;
    peer.info.name = name;
    return peer;
}
