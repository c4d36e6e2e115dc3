#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AppDefaults.h"
#include "SyncEngine.h"
#include "SyncKeys.h"

#include <QPointer>
#include <QScopeGuard>

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

using namespace CloudAccountDetail;

// ---------------------------------------------------------------- the check

QCoro::Task<void> CloudAccount::serialized(std::function<QCoro::Task<void>()> check)
{
    { auto awaited40 = m_running.run<void>(std::move(check)); co_await awaited40; }
}

QCoro::Task<void> CloudAccount::refresh(bool fresh)
{
    QPointer<CloudAccount> self(this);
    if (!m_email)
        co_return;
    // The password's keys serve the one check after they were typed, never longer.
    const auto forget = qScopeGuard([self] {
        if (self)
            self->forgetPasswordKeys();
    });
    const StoredWrap wrap = co_await storedWrapKey();
    if (!self)
        co_return;
    if (wrap.status == WrapRead::unavailable) {
        setKeyProblem(SyncEngine::keyringUnavailableText());
        co_return;
    }
    // Missing, or the wrap key an earlier version kept: the password is asked once.
    if (isPasswordAccount(m_methods) && !wrap.lock && !m_passwordKeys) {
        if (wrap.legacyWrap)
            setKeyProblem(tr("账号同步换了新的保护方式：请输入一次账号密码。"));
        setNeedsPassword(true);
        co_return;
    }
    const QString bearer = co_await token();
    CloudUser user;
    try {
        { auto awaited41 = m_client.account(bearer); user = co_await awaited41; }
    } catch (...) {
        if (self && isUnauthorized(std::current_exception()))
            self->clear(true);
        throw;
    }
    if (!self || !m_email)
        co_return;
    if (!m_defaults.stringList(kRevoke).isEmpty())
        co_await sendPendingRevokes();
    const bool mayCreate = fresh || m_defaults.boolean(kFresh);
    // The engine could not read its secret: "no keys" would be a lie the decision acts on.
    if (m_sync && m_sync->keyringUnavailable()) {
        setKeyProblem(SyncEngine::keyringUnavailableText());
        co_return;
    }
    setKeyProblem(QString());
    if (isPasswordAccount(m_methods)) {
        const CloudCrypto::Lock lock = m_passwordKeys ? m_passwordKeys->lock() : *wrap.lock;
        if (m_sync) {
            m_sync->setAccountKey(lock.signPublic);
            // A circle kept from before devices signed is mended by the password: each device
            // that had it typed vouches for itself by the account's key.
            if (m_passwordKeys && m_sync->needsRepairing())
                m_sync->admitByAccount(m_passwordKeys->signKey);
        }
        { auto awaited42 = reconcileSealed(mayCreate, user.bundle, user.bundleRev, lock, true); co_await awaited42; }
    } else
        { auto awaited43 = reconcileFingerprint(mayCreate, user.bundle, user.bundleRev, true); co_await awaited43; }
    if (self && !m_familyBlock && !m_linkWait && !m_pendingJoin)
        m_defaults.remove(kFresh);
}

void CloudAccount::checkAfterPass()
{
    // Waiting for the user already, a check under way, or a pass that did not get through (its
    // error is shown): nothing to ask now.
    if (!m_email || !m_sync || !m_sync->keys() || !m_sync->lastError().isEmpty() || m_checkingAfterPass
        || m_needsPassword || m_running.isBusy())
        return;
    m_checkingAfterPass = true;
    [](QPointer<CloudAccount> self) -> QCoro::Task<void> {
        try {
            auto checking = self->bundleMovedOn();
            const bool moved = co_await checking;
            if (self && moved) {
                auto resuming = self->resume();
                co_await resuming;
            }
        } catch (...) {
            // The next pass asks again.
        }
        if (self)
            self->m_checkingAfterPass = false;
    }(this);
}

QCoro::Task<bool> CloudAccount::bundleMovedOn()
{
    QPointer<CloudAccount> self(this);
    const QString bearer = co_await token();
    if (!self || bearer.isEmpty())
        co_return false;
    auto reading = m_client.account(bearer);
    const CloudUser user = co_await reading;
    if (!self || !user.bundle)
        co_return false;
    // What the bundle shows in the clear: its epoch and the fingerprint of its key.
    std::optional<QString> remote;
    qint64 epoch = 0;
    if (const auto info = CloudCrypto::bundleInfo(*user.bundle)) {
        remote = info->fingerprint;
        epoch = info->epoch;
    } else {
        remote = CloudCrypto::bundleFingerprint(*user.bundle);
        epoch = CloudCrypto::fingerprintEpoch(*user.bundle);
    }
    // A key this device held back stays so until the account moves on from it.
    if (remote && isHeld(*remote))
        co_return false;
    co_return epoch > highestEpoch() || (remote && remote != localSecretFingerprint(nullptr));
}

QCoro::Task<void> CloudAccount::resume()
{
    if (!m_email)
        co_return;
    try {
        { auto awaited44 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited44; }
    } catch (...) {
    }
}

QCoro::Task<void> CloudAccount::retrySyncStart()
{
    if (!m_email)
        co_return;
    setSyncStartError(QString());
    { auto awaited45 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited45; }
}

QCoro::Task<void> CloudAccount::rebuildCircle()
{
    if (!m_sync)
        co_return;
    const auto keys = SyncKeys::fromSecret(randomBytes(32));
    { auto awaited46 = m_sync->enable(keys, false); co_await awaited46; }
    if (!m_email)
        co_return;
    setSyncStartError(QString());
    { auto awaited47 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited47; }
}

QCoro::Task<void> CloudAccount::leaveFamilyAndJoin()
{
    if (m_deps.leaveFamilyKeepingCopy) {
        QPointer<CloudAccount> self(this);
        co_await m_deps.leaveFamilyKeepingCopy();
        if (!self)
            co_return;
    }
    setFamilyBlock(false);
    if (m_conflict)
        { auto awaited48 = serialized([this]() -> QCoro::Task<void> { co_await resolveConflict(true); }); co_await awaited48; }
    else
        { auto awaited49 = serialized([this]() -> QCoro::Task<void> { co_await refresh(false); }); co_await awaited49; }
}
