/*
 * Turns failures and sync state into something a person can read. Errors become message texts and
 * a yes or no on whether they may pass by themselves. For the figures, diagnosticsJob() gathers on
 * the calling thread what it needs from the engine and returns a function that does the counting
 * through diagnosticsOf(). Counts are summed under display names, so several entities can share
 * one row.
 */
#include "SyncEngine.h"

#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <algorithm>

using namespace SyncEngineInternals;

// The pointer is rethrown so that the handlers can sort it by type; the first match wins, which is
// why std::exception comes after the specific ones. A null pointer throws nothing and, like an
// unknown type, gets the general text at the end.
QString SyncEngine::errorMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        // No way out of this machine: no name resolution, no usable network interface.
        static const QSet<QNetworkReply::NetworkError> offline = {
            QNetworkReply::HostNotFoundError, QNetworkReply::TemporaryNetworkFailureError,
            QNetworkReply::NetworkSessionFailedError, QNetworkReply::UnknownNetworkError};
        // HostNotFoundError gives the offline text, while a network error outside the set, such as
        // ConnectionRefusedError, shows the relay's own message behind a prefix.
        if (relay.kind() == RelayError::Kind::network && offline.contains(relay.networkError()))
            return tr("没有网络，联网后会自动同步");
        if (relay.kind() == RelayError::Kind::network)
            return tr("网络错误：%1").arg(relay.message());
        return relay.message();
    } catch (const SyncFailure &failure) {
        return failure.message();
    } catch (const SyncCryptoFailure &) {
        return tr("同步数据无法加密或解开");
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return tr("同步失败");
}

// Any network error counts, and so does an HTTP status from 500 up: 503 gives true, 404 and 429
// give false. Null and other exception types give false.
bool SyncEngine::isTransientFailure(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        if (relay.kind() == RelayError::Kind::network)
            return true;
        return relay.kind() == RelayError::Kind::http && relay.status() >= 500;
    } catch (...) {
    }
    return false;
}

QString SyncEngine::entityDisplayName(const QString &entity)
{
    // The macro only marks the texts for translation; tr() below translates at each call, so this
    // static table does not fix the language. Names repeat on purpose of the sums: 3 conversations
    // and 40 messages show as one row of 43.
    static const QHash<QString, const char *> names = {
        {QStringLiteral("assets"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("assetFields"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("assetRelations"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("assetVault"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("conversations"), QT_TRANSLATE_NOOP("SyncEngine", "对话")},
        {QStringLiteral("messages"), QT_TRANSLATE_NOOP("SyncEngine", "对话")},
        {QStringLiteral("documents"), QT_TRANSLATE_NOOP("SyncEngine", "证件")},
        {QStringLiteral("expenses"), QT_TRANSLATE_NOOP("SyncEngine", "记账")},
        {QStringLiteral("family"), QT_TRANSLATE_NOOP("SyncEngine", "家庭")},
        {QStringLiteral("familyDevices"), QT_TRANSLATE_NOOP("SyncEngine", "家庭")},
        {QStringLiteral("members"), QT_TRANSLATE_NOOP("SyncEngine", "家庭")},
        {QStringLiteral("goals"), QT_TRANSLATE_NOOP("SyncEngine", "目标")},
        {QStringLiteral("goalSteps"), QT_TRANSLATE_NOOP("SyncEngine", "目标")},
        {QStringLiteral("health"), QT_TRANSLATE_NOOP("SyncEngine", "健康记录")},
        {QStringLiteral("meals"), QT_TRANSLATE_NOOP("SyncEngine", "饮食")},
        {QStringLiteral("memories"), QT_TRANSLATE_NOOP("SyncEngine", "记忆")},
        {QStringLiteral("moods"), QT_TRANSLATE_NOOP("SyncEngine", "心情")},
        {QStringLiteral("notes"), QT_TRANSLATE_NOOP("SyncEngine", "笔记")},
        {QStringLiteral("people"), QT_TRANSLATE_NOOP("SyncEngine", "亲友")},
        {QStringLiteral("plans"), QT_TRANSLATE_NOOP("SyncEngine", "还款计划")},
        {QStringLiteral("planEntries"), QT_TRANSLATE_NOOP("SyncEngine", "还款计划")},
        {QStringLiteral("profile"), QT_TRANSLATE_NOOP("SyncEngine", "个人信息")},
        {QStringLiteral("reminders"), QT_TRANSLATE_NOOP("SyncEngine", "提醒")},
        {QStringLiteral("cards"), QT_TRANSLATE_NOOP("SyncEngine", "首页卡片")},
        {QStringLiteral("devices"), QT_TRANSLATE_NOOP("SyncEngine", "设备清单")},
    };
    // An entity missing from the table falls into the general row instead of showing its internal
    // name.
    return tr(names.value(entity, QT_TRANSLATE_NOOP("SyncEngine", "设置与其他")));
}

std::function<SyncEngine::Diagnostics()> SyncEngine::diagnosticsJob()
{
    SyncState &state = *m_deps.state;
    std::function<Diagnostics()> own;
    // Without a path there is no file for a second connection to open, so the figures are counted
    // now and the function hands out that copy.
    if (state.path().isEmpty()) {
        const Diagnostics now = diagnosticsOf(state);
        own = [now] { return now; };
    } else {
        // Only the path and keyring are captured, neither the engine nor its state, so the
        // function works over a connection of its own. If that cannot be opened, the result is an
        // empty Diagnostics.
        own = [path = state.path(), keyring = state.keyring()] {
            const auto reader = SyncState::openReadOnly(path, keyring);
            return reader->isOpen() ? diagnosticsOf(*reader) : Diagnostics{};
        };
    }
    // The personal circle's sheet counts the family circle's records too, while it is on.
    SyncEngine *other = partner();
    // A family engine always returns here, so the call on the partner below does not come back for
    // its own partner.
    if (m_deps.kind != CircleKind::personal || !other || !other->isEnabled())
        return own;
    // Only the record counts are merged; outbox, batches, references and images remain those of
    // the personal circle. With 笔记 4 and 家庭 2 here and 家庭 5 there, the rows become 家庭 7 and 笔记 4.
    return [own, family = other->diagnosticsJob()] {
        Diagnostics out = own();
        QHash<QString, qint64> records;
        QStringList order;
        for (const auto &list : {out.records, family().records})
            for (const auto &[name, count] : list) {
                if (!records.contains(name))
                    order << name;
                records[name] += count;
            }
        out.records.clear();
        for (const auto &name : std::as_const(order))
            out.records.append({name, records.value(name)});
        // Sorted again because the sums can change the order.
        std::stable_sort(out.records.begin(), out.records.end(),
                         [](const auto &a, const auto &b) {
                             return a.second != b.second ? a.second > b.second : a.first < b.first;
                         });
        return out;
    };
}

// A count that cannot be read becomes zero or an empty list, so one failed query does not cost the
// other figures.
SyncEngine::Diagnostics SyncEngine::diagnosticsOf(SyncState &state)
{
    Diagnostics out;
    const auto sorted = [](const QHash<QString, qint64> &counts) {
        QList<QPair<QString, qint64>> list;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            list.append({it.key(), it.value()});
        // A hash has no fixed order; breaking ties by name keeps rows with equal counts in the
        // same place each time.
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        return list;
    };
    QHash<QString, qint64> outbox;
    qint64 unreadable = 0;
    if (const auto queued = state.outboxCounts()) {
        for (auto it = queued->byEntity.cbegin(); it != queued->byEntity.cend(); ++it)
            outbox[entityDisplayName(it.key())] += it.value();
        unreadable = queued->unreadable;
    }
    QHash<QString, qint64> records;
    const auto counts = state.recordCounts().value_or(QHash<QString, qint64>{});
    for (auto it = counts.begin(); it != counts.end(); ++it)
        records[entityDisplayName(it.key())] += it.value();
    out.outbox = sorted(outbox);
    out.records = sorted(records);
    out.batches = state.batchCount().value_or(0);
    out.waitingRefs = state.waitingRefCount().value_or(0);
    // A set, so a picture that several records wait for counts once: two references to the same
    // sha256: target give 1.
    QSet<QString> missing;
    for (const auto &ref : state.pendingRefs().value_or(QList<SyncPendingRef>{}))
        if (ref.field == QLatin1String("imagePath") && ref.target.startsWith(QLatin1String("sha256:")))
            missing.insert(ref.target);
    out.missingImages = missing.size();
    out.unreadableOutbox = unreadable;
    const auto large = state.query(QStringLiteral("SELECT COUNT(*) FROM blob WHERE uploaded = ?"),
                                   {QString::fromLatin1(kRejected)});
    out.tooLargeImages = large && !large->isEmpty() ? large->first().value(0).toLongLong() : 0;
    return out;
}
