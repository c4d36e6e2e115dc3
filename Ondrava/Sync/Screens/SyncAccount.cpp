#include "SyncAccount.h"

#include "RelayClient.h"

#include <QCoreApplication>

QString SyncAccount::errorMessage(std::exception_ptr error) const
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        if (relay.kind() == RelayError::Kind::network)
            return QCoreApplication::translate("SyncAccount", "网络连接失败，请检查网络。");
    } catch (...) {
    }
    return QCoreApplication::translate("SyncAccount", "服务暂时不可用，请稍后再试。");
}
