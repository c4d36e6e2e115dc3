#include "FamilyError.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FamilyError", text);
}

// Only the cases without a payload can be built here; the others never carry an empty kind.
QString nameless(FamilyError::Kind kind)
{
    switch (kind) {
    case FamilyError::Kind::noSuchPerson:
        return tr("没有这个人");
    case FamilyError::Kind::cannotRemoveSelf:
        return tr("不能移出自己，请用退出家庭");
    case FamilyError::Kind::notJoined:
        return tr("这台设备还没有加入家庭");
    case FamilyError::Kind::keyUpdating:
        return tr("家庭密钥正在更新，请稍后再试");
    case FamilyError::Kind::leaveFailed:
        return tr("退出失败，请检查网络后重试");
    default:
        return {};
    }
}

} // namespace

FamilyError::FamilyError(Kind kind, QString name)
    : m_kind(kind)
    , m_name(std::move(name))
{
    // what() must outlive the call; the message is fixed once the error exists.
    m_utf8 = message().toUtf8();
}

QString FamilyError::message() const
{
    // The name is an argument, never part of the format: "%1" or "%@" inside it shows as typed.
    switch (m_kind) {
    case Kind::alreadyJoined:
        return tr("已经在家庭『%1』里").arg(m_name);
    case Kind::claimedSelf:
        return tr("这是%1本人的档案，只有他自己能移回或删除。").arg(m_name);
    case Kind::otherOwnDevice:
        return tr("你的另一台设备已经在家庭『%1』里").arg(m_name);
    default:
        return nameless(m_kind);
    }
}

const char *FamilyError::what() const noexcept
{
    return m_utf8.constData();
}
