#include "SyncAccount.h"

#include "RelayClient.h"
#include "SyncEngine.h"

#include <QCoreApplication>

QString SyncAccount::errorMessage(std::exception_ptr error) const
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        if (relay.kind() == RelayError::Kind::network)
            return QCoreApplication::translate("SyncAccount", "网络连接失败，请检查网络。");
    } catch (const SyncFailure &failure) {
        return failure.message();
    } catch (...) {
    }
    return QCoreApplication::translate("SyncAccount", "服务暂时不可用，请稍后再试。");
}

QCoro::Task<void> SignedOutSyncAccount::rebuildCircle()
{
    throw SyncFailure(QCoreApplication::translate("SyncAccount", "登录岚朵账号后才能重建同步圈"));
    co_return;
}
