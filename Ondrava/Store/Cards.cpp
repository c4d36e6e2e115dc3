/*
 * Holds the fixed table of home-screen cards, finds a card by its key and gives its title in the
 * interface language. Lookup scans the same table that all() hands out, so a card added there
 * needs no further registration here.
 */
#include "Cards.h"

#include "AppLanguage.h"

using namespace Qt::StringLiterals;

namespace Cards {

const QList<Card> &all()
{
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const QList<Card> cards{
        {u"documents"_s, u"证件"_s, u"证件到期梯度提醒，拍照自动识别"_s},
        {u"birthdays"_s, u"生日"_s, u"亲友生日提醒，帮你想祝福和礼物"_s},
        {u"finance"_s, u"财务"_s, u"记账、预算与理财、个税建议"_s},
        {u"repayments"_s, u"还款"_s, u"房贷车贷、信用卡账单、借给朋友的钱，按期提醒"_s},
        {u"mood"_s, u"心情"_s, u"心情日记与情绪趋势"_s},
        {u"health"_s, u"健康"_s, u"体征指标、过敏与用药档案"_s},
        {u"diet"_s, u"饮食"_s, u"拍照估算热量，对比每日目标"_s},
        {u"notes"_s, u"笔记"_s, u"随手记，AI 帮你整理与检索"_s},
        {u"reminders"_s, u"提醒"_s, u"一次性或周期性的待办提醒"_s},
        {u"assets"_s, u"数字资产"_s, u"账号关系、AI 订阅额度与安全体检"_s},
    };
    return cards;
}

std::optional<Card> card(const QString &key)
{
    // Hands back a copy; an unknown key gives nullopt.
    for (const Card &c : all()) {
        if (c.key == key)
            return c;
    }
    return std::nullopt;
}

QString title(const Card &card)
{
    if (card.key == u"repayments") {
        // The plan screens own this text; it is keyed, not worded, so a missing entry means the default.
        static const QString key = u"plan.repayments"_s;
        const QString text = localizationBundle()->text(key);
        return text.isEmpty() || text == key ? u"还款"_s : text;
    }
    // An empty title skips the translation lookup.
    if (card.title.isEmpty())
        return card.title;
    return localizedText(card.title, currentLanguage());
}

} // namespace Cards
