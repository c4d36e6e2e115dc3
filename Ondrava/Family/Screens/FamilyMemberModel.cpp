/*
 * Turns one member's uid into a title and a subtitle for the member screen. It looks the member up
 * again on each engine change and replaces all the texts, so nothing from an earlier state
 * remains.
 */
#include "FamilyMemberModel.h"

#include "AppLanguage.h"
#include "Day.h"
#include "FamilyHomeScreens.h"
#include "FamilyTexts.h"
#include "PersonRef.h"

using FamilyTexts::text;

FamilyMemberModel::FamilyMemberModel(FamilyHomeScreens *services, QString uid, QObject *parent)
    : QObject(parent), m_services(services), m_uid(std::move(uid))
{
    if (FamilyScreenEngine *engine = services ? services->deps().engine : nullptr)
        connect(engine, &FamilyScreenEngine::changed, this, &FamilyMemberModel::reload);
    reload();
}

void FamilyMemberModel::reload()
{
    FamilyScreenEngine *engine = m_services ? m_services->deps().engine : nullptr;
    // Stays null without an engine or a matching uid; the screen then gets found as false and two
    // empty texts.
    std::shared_ptr<FamilyMember> member;
    if (engine) {
        for (const auto &candidate : engine->members()) {
            if (candidate->uid() == m_uid) {
                member = candidate;
                break;
            }
        }
    }
    m_found = member != nullptr;
    m_title.clear();
    m_subtitle.clear();
    if (member) {
        const QString language = currentLanguage();
        // Comparing with the own uid tells the title whether this member is the user.
        m_title = FamilyTexts::memberTitle(*member, nullptr, engine->selfMemberUid() == member->uid(), language);
        int devices = 0;
        // Counts devices by owner: two of five with this uid make 2.
        for (const auto &device : engine->devices())
            devices += device->memberUid() == m_uid ? 1 : 0;
        m_subtitle = FamilyTexts::count("%n 台设备", devices) + QStringLiteral(" · ") + text("加入于 ")
                     + Day::fromLocal(member->joinedAt()).longText(language);
    }
    // Sent even when the member is gone, so the view learns of that too.
    emit changed();
}
