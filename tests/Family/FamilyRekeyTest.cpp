// The family key changes: a member removed by another, a member that left by itself, and a
// race between two re-keys that one device settles by the key its user's other device took.
#include "FamilyHarness.h"

#include "Base64Url.h"
#include "Eventually.h"
#include "CryptoLabels.h"
#include "FamilyRekey.h"
#include "CircleRekey.h"

using namespace FamilyHarness;

namespace {

class FamilyRekeyTest : public Fixture
{
};

QString markOf(Node &node, FamilySync::Mark kind)
{
    return node.family->mark(kind).value_or(QString());
}

} // namespace

TEST_F(FamilyRekeyTest, RemovingAMemberRotatesTheKeyAndTheRemovedUserKeepsAPrivateCopy)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get(), v2.get()}});
    u1->addPerson(7001, QStringLiteral("奶奶"), QStringLiteral("family"));
    ASSERT_EQ(failureText(u1->familySync()), QString());
    for (Node *device : {v1.get(), v2.get()}) {
        ASSERT_EQ(failureText(device->familySync()), QString());
        ASSERT_TRUE(device->person(QStringLiteral("奶奶")));
    }
    const QString oldCircle = *u1->familyCircle();

    // The removal's body, as the re-keyer also runs it when a removal must be redone.
    ASSERT_EQ(failureText(run(u1->family->rekeyHost()->rotateForRemoval(memberUids[1]))), QString());
    ASSERT_NE(u1->familyCircle(), oldCircle);
    EXPECT_FALSE(u1->member(memberUids[1]));
    EXPECT_FALSE(u1->deviceRow(v1->device()));

    // U's other device follows into the new circle; V's devices are left out of it.
    ASSERT_EQ(failureText(u2->familySync()), QString());
    EXPECT_EQ(u2->familyCircle(), u1->familyCircle());
    for (Node *device : {v1.get(), v2.get()}) {
        SCOPED_TRACE(device->name().toStdString());
        EXPECT_EQ(failureText(device->familySync()), QString());
        EXPECT_FALSE(device->familyEngine->isEnabled());
        EXPECT_TRUE(device->family->removed());
        EXPECT_EQ(device->family->removedFrom(), QStringLiteral("王家"));
        EXPECT_EQ(markOf(*device, FamilySync::Mark::pendingLeave), QStringLiteral("keep"));
        EXPECT_EQ(markOf(*device, FamilySync::Mark::leftCircle), oldCircle);
        EXPECT_EQ(markOf(*device, FamilySync::Mark::pendingClear), QString());
        const auto kept = device->person(QStringLiteral("奶奶"));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->scope(), QStringLiteral("personal"));
        EXPECT_TRUE(device->store->all<FamilyMember>().isEmpty());
        EXPECT_TRUE(device->store->all<FamilyDevice>().isEmpty());
    }

    // The notice stays until the user has seen it.
    v1->family->acknowledgeRemoval();
    EXPECT_FALSE(v1->family->removed());
    EXPECT_EQ(v1->family->removedFrom(), QString());
    EXPECT_EQ(markOf(*v1, FamilySync::Mark::removed), QString());
    v1->stop();
    v1->start();
    EXPECT_FALSE(v1->family->removed());
    v2->stop();
    v2->start();
    EXPECT_TRUE(v2->family->removed());
}

// The family circle a key change left is closed on the relay: what a device that had not followed
// yet writes afterwards is refused there, stays queued and reaches the others in the new circle
// in the same pass.
TEST_F(FamilyRekeyTest, AWriteIntoTheClosedCircleGoesOnInTheNewOne)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    ASSERT_EQ(failureText(run(u1->family->rekeyHost()->rotateForRemoval(memberUids[1]))), QString());
    const QString newCircle = *u1->familyCircle();
    ASSERT_NE(newCircle, familyKeys->circleId);

    u2->clock += 60'000;
    u2->addPerson(7101, QStringLiteral("舅舅"), QStringLiteral("family"));
    ASSERT_EQ(failureText(u2->familySync()), QString());
    EXPECT_EQ(u2->familyCircle(), newCircle);
    ASSERT_EQ(failureText(u1->familySync()), QString());
    EXPECT_TRUE(u1->person(QStringLiteral("舅舅")));
}

TEST_F(FamilyRekeyTest, RemovingThisDeviceIsRefusedWithoutWaitingForTheLock)
{
    u1 = node(QStringLiteral("U1"));
    u1->family->lock().acquire().await_ready();
    bool refused = false;
    // Started while the lock is held: a refusal that waited would never come.
    [](FamilySync *family, QString device, bool *out) -> QCoro::Task<void> {
        try {
            co_await family->removeOwnDevice(device);
        } catch (const FamilyError &e) {
            *out = e == FamilyError::cannotRemoveSelf();
        }
    }(u1->family.get(), u1->device(), &refused);
    EXPECT_TRUE(refused);
    u1->family->lock().release();
}

TEST_F(FamilyRekeyTest, AMemberLeavingAloneTriggersOneDelayedRotation)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get(), v2.get()}});
    const QString oldCircle = *u1->familyCircle();

    ASSERT_EQ(failureText(run(v1->family->leave(true))), QString());
    EXPECT_FALSE(v1->familyEngine->isEnabled());
    EXPECT_EQ(markOf(*v1, FamilySync::Mark::pendingLeave), QStringLiteral("keep"));

    // U2 has no delay: the rotation is due at once and its next pass runs it. U1 waits its
    // delay, on its own clock, then syncs by itself.
    u1->rotateDelay = 0.3;
    u2->rotateDelay = 0;
    ASSERT_EQ(failureText(u1->familySync()), QString());
    const auto due = u1->local().pendingRotateAt();
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, u1->clock + 300);
    EXPECT_EQ(u1->familyCircle(), oldCircle);
    u1->clock += 1000;
    ASSERT_EVENTUALLY(u1->familyCircle() != oldCircle, 10000);
    EXPECT_FALSE(u1->local().pendingRotateAt());
    // The re-key reaches the circle it leaves at the end of that pass.
    ASSERT_EVENTUALLY(!u1->family->syncing());
    EXPECT_FALSE(u1->family->removed());

    // U2 learns from U1's re-key before its own is due: one rotation only.
    ASSERT_EQ(failureText(u2->familySync()), QString());
    EXPECT_EQ(u2->familyCircle(), u1->familyCircle());
    EXPECT_FALSE(u2->local().pendingRotateAt());
    // V's other device left with it and was not given the new key.
    ASSERT_EQ(failureText(v2->familySync()), QString());
    EXPECT_NE(v2->familyCircle(), u1->familyCircle());
    EXPECT_FALSE(v2->family->removed());
}

TEST_F(FamilyRekeyTest, ADeviceThatLostAReKeyRaceAdoptsItsOwnDevicesKeyAsProvisional)
{
    makeDevices();
    formFamily({{u1.get()}, {v1.get(), v2.get()}});
    // U2 joins the family; V1 re-keys before U2's device row reached it, U2 re-keys later.
    u2->familyEngine->installKeys(*familyKeys);
    ASSERT_TRUE(u2->familyEngine->beginTrust(std::nullopt, {u1->trusted(), v1->trusted(), v2->trusted()}));
    u2->local().set(QStringLiteral("memberUid"), memberUids[0]);
    u2->family->writeOwnDevice(memberUids[0], true);
    v1->clock = 1'800'000'100'000;
    u2->clock = 1'800'000'200'000;
    const std::optional<QString> nobody;
    const auto rotating = [&](Node &node) {
        return run([](CircleRekeyer *rekeyer, std::optional<QString> removed) -> QCoro::Task<void> {
            co_await rekeyer->rotate(removed);
        }(node.family->rekeyer(), nobody));
    };
    ASSERT_EQ(failureText(rotating(*v1)), QString());
    // V1's change closed the circle first: U2's own is refused, and U2 stays where it was, with
    // no key to the winner.
    EXPECT_EQ(failureText(rotating(*u2)), FamilyError::keyUpdating().message());
    const QString winner = *v1->familyCircle();
    const QString loser = *u2->familyCircle();
    ASSERT_NE(winner, loser);
    EXPECT_EQ(loser, familyKeys->circleId);

    ASSERT_EQ(failureText(u1->familySync()), QString());
    ASSERT_EQ(u1->familyCircle(), winner);
    // U2 reads that its circle lost but holds no key to the winner.
    ASSERT_EQ(failureText(u2->familySync()), QString());
    ASSERT_EQ(u2->familyCircle(), loser);
    EXPECT_FALSE(u2->family->removed());

    // An offered key of a circle this device is already on, or of one it left, changes nothing.
    ASSERT_EQ(failureText(run(u2->family->adoptNewKey(*u2->familyEngine->keys()))), QString());
    EXPECT_EQ(u2->familyCircle(), loser);
    EXPECT_FALSE(u2->local().get(QStringLiteral("provisional")));

    ASSERT_EQ(failureText(run(u2->family->adoptNewKey(*u1->familyEngine->keys()))), QString());
    EXPECT_EQ(u2->familyCircle(), winner);
    EXPECT_EQ(u2->local().get(QStringLiteral("provisional")), QStringLiteral("1"));
    EXPECT_TRUE(u2->family->rekeyHost()->isProvisional());
    EXPECT_FALSE(u2->family->rekeyer()->isSettled());
    // Announced into the new circle: the others see U2's device row there.
    ASSERT_EQ(failureText(u2->familySync()), QString());
    ASSERT_EQ(failureText(u1->familySync()), QString());
    EXPECT_TRUE(u1->deviceRow(u2->device()));
}

TEST_F(FamilyRekeyTest, AnUnlostCircleDoesNotTakeAnOfferedKey)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}});
    const auto stranger = SyncKeys::fromSecret(randomBytes(32));
    ASSERT_EQ(failureText(run(u2->family->adoptNewKey(*stranger))), QString());
    EXPECT_EQ(u2->familyCircle(), familyKeys->circleId);
    EXPECT_FALSE(u2->local().get(QStringLiteral("provisional")));
    // While its own key is provisional, a device follows any later offer.
    u2->local().set(QStringLiteral("provisional"), QStringLiteral("1"));
    ASSERT_EQ(failureText(run(u2->family->adoptNewKey(*stranger))), QString());
    EXPECT_EQ(u2->familyCircle(), stranger->circleId);
    EXPECT_EQ(u2->local().get(QStringLiteral("provisional")), QStringLiteral("1"));
}

TEST_F(FamilyRekeyTest, ProvisionalIsExactlyOne)
{
    u1 = node(QStringLiteral("U1"));
    FamilyRekeyHost &host = *u1->family->rekeyHost();
    for (const auto &[value, provisional] : {std::pair{QStringLiteral("1"), true}, std::pair{QStringLiteral("true"), false},
                                             std::pair{QStringLiteral("0"), false}, std::pair{QString(), false}}) {
        u1->local().set(QStringLiteral("provisional"), value);
        EXPECT_EQ(host.isProvisional(), provisional) << value.toStdString();
    }
    u1->local().set(QStringLiteral("pendingRotateAt"), QStringLiteral("5"));
    host.rekeyDidFinish();
    EXPECT_FALSE(u1->local().get(QStringLiteral("provisional")));
    EXPECT_FALSE(u1->local().get(QStringLiteral("pendingRotateAt")));
}

// A removed member's device still holds the family's old key and its own signing key: a key
// change it writes there afterwards, stamped before the real one, moves nobody.
TEST_F(FamilyRekeyTest, ARemovedMembersEarlierKeyChangeIsNotFollowed)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    for (Node *device : {u1.get(), u2.get(), v1.get()})
        ASSERT_EQ(failureText(device->familySync()), QString());
    const SyncKeys left = *v1->familyEngine->keys();

    ASSERT_EQ(failureText(run(u1->family->rekeyHost()->rotateForRemoval(memberUids[1]))), QString());
    const QString newCircle = *u1->familyCircle();
    ASSERT_NE(newCircle, left.circleId);

    const auto forged = SyncKeys::fromSecret(randomBytes(32));
    QList<QPair<QString, QString>> recipients;
    for (const auto &trusted : v1->familyEngine->trust().all())
        recipients << qMakePair(trusted.device, trusted.publicKey);
    const SyncOp rekey = CircleRekeyer::makeRekeyOp(*forged, recipients, std::nullopt,
                                                    QStringLiteral("000000000000001-0000-") + v1->device(),
                                                    v1->device(), QByteArray(CryptoLabels::familyRekey));
    // The relay closed the left circle behind the key change; one that takes the forged change
    // anyway moves nobody either.
    const auto uploading = [&] {
        return run([](SyncEngine *engine, SyncOp op, SyncKeys keys) -> QCoro::Task<void> {
            const QList<SyncOp> ops{op};
            co_await engine->uploadOps(ops, keys);
        }(v1->familyEngine.get(), rekey, left));
    };
    EXPECT_NE(failureText(uploading()), QString());
    ASSERT_TRUE(relay.reopen(left.circleId));
    ASSERT_EQ(failureText(uploading()), QString());

    ASSERT_EQ(failureText(u2->familySync()), QString());
    EXPECT_EQ(u2->familyCircle(), newCircle);
    ASSERT_EQ(failureText(u1->familySync()), QString());
    EXPECT_EQ(u1->familyCircle(), newCircle);
}

namespace {

// `joiner` comes into `inviter`'s family as a pair code brings it, and takes a member of its own.
void invite(Node &inviter, Node &joiner)
{
    ASSERT_TRUE(inviter.familyEngine->admit(joiner.device(), joiner.trusted().signingKey, {}));
    ASSERT_EQ(failureText(run(joiner.family->join(*inviter.familyEngine->keys(), QStringLiteral("王家"),
                                                  inviter.familyEngine->ownAnchor()))),
              QString());
    ASSERT_EQ(failureText(run(joiner.family->claimSelf(std::nullopt))), QString());
}

QStringList recipientIds(Node &node, const QString &removedMember)
{
    QStringList out;
    for (const auto &[device, key] : node.family->rekeyHost()->recipients(removedMember))
        out << device;
    out.sort();
    return out;
}

} // namespace

// Whose a device is comes from the signed list, where only the device itself (as its member's
// first), a device of the same member or the one that let the reader in may say it. A member's
// device that names another member in its row, or lets in a device it names as another's, is
// left out of the key that removes its member all the same.
TEST_F(FamilyRekeyTest, AMembersDeviceNamedAsAnothersLosesTheKeyWithItsMember)
{
    u1 = node(QStringLiteral("U1"));
    v1 = node(QStringLiteral("V1"));
    ASSERT_EQ(failureText(run(u1->family->create(QStringLiteral("王家"), true, {}))), QString());
    invite(*u1, *v1);
    for (Node *device : {v1.get(), u1.get(), v1.get()})
        ASSERT_EQ(failureText(device->familySync()), QString());
    const QString u = *u1->local().get(QStringLiteral("memberUid"));
    const QString v = *v1->local().get(QStringLiteral("memberUid"));
    ASSERT_NE(u, v);
    ASSERT_EQ(recipientIds(*u1, v), QStringList{u1->device()});

    // V's device writes its row as U's, and lets in a device of its own that it names as U's.
    v1->deviceRow(v1->device())->setMemberUid(u);
    DeviceKeys puppetKeys(std::make_shared<KeyringFamilyVault>(std::make_shared<InMemorySecretStore>()));
    const QString puppet = QStringLiteral("0f0f0f0f");
    const QString puppetPk = *puppetKeys.publicKey();
    const SyncFields entry{{QStringLiteral("device"), SyncValue::string(puppet)},
                           {QStringLiteral("spk"), SyncValue::string(Base64Url::encode(*puppetKeys.signingPublicKey()))},
                           {QStringLiteral("pk"), SyncValue::string(puppetPk)},
                           {QStringLiteral("pkSig"), SyncValue::string(Base64Url::encode(*puppetKeys.keySignature(puppet)))},
                           {QStringLiteral("member"), SyncValue::string(u)}};
    const SyncOp admission{newUid(1), QStringLiteral("trust"), stableUid(QStringLiteral("trust"), puppet),
                           *v1->familyEngine->nextStamp(), v1->device(), entry};
    ASSERT_EQ(failureText(run([](SyncEngine *engine, SyncOp op, SyncKeys keys) -> QCoro::Task<void> {
                  const QList<SyncOp> ops{op};
                  co_await engine->uploadOps(ops, keys);
              }(v1->familyEngine.get(), admission, *v1->familyEngine->keys()))),
              QString());
    v1->store->context().insert(std::make_shared<FamilyDevice>(u, puppet, QStringLiteral("U 的平板"),
                                                               QStringLiteral("linux"), puppetPk));
    v1->store->save();
    for (Node *device : {v1.get(), u1.get(), u1.get()})
        ASSERT_EQ(failureText(device->familySync()), QString());
    ASSERT_TRUE(u1->familyEngine->trust().isActive(puppet));
    ASSERT_TRUE(u1->deviceRow(puppet));

    // U's device counts both as V's or as nobody's.
    for (const auto &row : u1->family->devices()) {
        if (row->device() == v1->device()) {
            EXPECT_EQ(row->memberUid(), v);
        }
    }
    EXPECT_EQ(u1->familyEngine->memberOf(puppet), QString());
    EXPECT_EQ(recipientIds(*u1, v), QStringList{u1->device()});

    const auto before = u1->familyCircle();
    ASSERT_EQ(failureText(run(u1->family->removeMember(v))), QString());
    ASSERT_NE(u1->familyCircle(), before);
    ASSERT_EQ(failureText(v1->familySync()), QString());
    EXPECT_NE(v1->familyCircle(), u1->familyCircle());
    EXPECT_TRUE(v1->family->removed());
}

// A family list kept from before devices were bound to members takes them once from the rows
// as they stand; a row rewritten afterwards changes nothing.
TEST_F(FamilyRekeyTest, AListOfTheEarlierFormTakesItsMembersFromTheRowsOnce)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    QList<TrustedDevice> earlier = u1->familyEngine->trust().all();
    for (auto &device : earlier)
        device.member.clear();
    u1->familyState->setLocal(QStringLiteral("trust.devices"), QString::fromUtf8(DeviceTrust::encode(earlier)));
    u1->familyState->setLocal(QStringLiteral("trust.members"), std::nullopt);
    u1->stop();
    u1->start();
    ASSERT_EQ(u1->familyEngine->memberOf(v1->device()), QString());

    ASSERT_EQ(failureText(u1->familySync()), QString());
    EXPECT_EQ(u1->familyEngine->memberOf(u1->device()), memberUids[0]);
    EXPECT_EQ(u1->familyEngine->memberOf(u2->device()), memberUids[0]);
    EXPECT_EQ(u1->familyEngine->memberOf(v1->device()), memberUids[1]);
    v1->deviceRow(v1->device())->setMemberUid(memberUids[0]);
    v1->store->save();
    ASSERT_EQ(failureText(v1->familySync()), QString());
    ASSERT_EQ(failureText(u1->familySync()), QString());
    EXPECT_EQ(u1->familyEngine->memberOf(v1->device()), memberUids[1]);
    EXPECT_EQ(u1->deviceRow(v1->device())->memberUid(), memberUids[1]);
}
