#include "ContactsConnector.h"

#include "AddressBook.h"
#include "AppLanguage.h"
#include "FolderAccess.h"
#include "ToolText.h"

#include <QPointer>

namespace {

bool hasCjk(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// FN, else N (CJK names family first without a space), else ORG.
QString displayName(const AddressCard &card)
{
    if (!card.fullName.isEmpty())
        return card.fullName;
    if (!card.familyName.isEmpty() || !card.givenName.isEmpty()) {
        if (hasCjk(card.familyName + card.givenName))
            return card.familyName + card.givenName;
        return QStringList{card.givenName, card.familyName}.join(u' ').trimmed();
    }
    return card.org;
}

bool matches(const AddressCard &card, const QString &query)
{
    QStringList fields{card.fullName, card.familyName + card.givenName, card.givenName + u' ' + card.familyName,
                       card.familyName, card.givenName, card.org};
    fields << card.nicknames;
    for (const QString &field : fields)
        if (field.contains(query, Qt::CaseInsensitive))
            return true;
    return false;
}

const QString kOff = QStringLiteral("用户没有开启通讯录连接器，可以引导去 我的 → 分身 → 连接器 开启");

} // namespace

std::optional<QString> ContactsConnector::Match::primaryPhone() const
{
    for (const QString &kind : {QStringLiteral("cell"), QStringLiteral("iphone"), QStringLiteral("main")}) {
        const QString label = phoneLabelText(kind);
        for (const auto &phone : phones)
            if (phone.first == label)
                return phone.second;
    }
    if (phones.isEmpty())
        return std::nullopt;
    return phones.first().second;
}

bool operator==(const ContactsConnector::Match &a, const ContactsConnector::Match &b)
{
    if (a.name != b.name || a.org != b.org || a.phones.size() != b.phones.size())
        return false;
    for (qsizetype i = 0; i < a.phones.size(); ++i)
        if (a.phones[i].second != b.phones[i].second)
            return false;
    return true;
}

ContactsConnector::ContactsConnector(std::shared_ptr<AddressBook> book, AppDefaults &defaults,
                                     std::shared_ptr<FolderChooser> chooser, QObject *parent)
    : Connector(QStringLiteral("contacts"), QStringLiteral("contacts.folder"), QStringLiteral("contacts"), defaults,
                std::move(chooser), parent)
    , m_book(book ? std::move(book) : std::make_shared<NullAddressBook>())
{
    load();
}

ContactsConnector::~ContactsConnector() = default;

QString ContactsConnector::folderIn(AppDefaults &defaults)
{
    return connectorFolder(defaults, QStringLiteral("contacts.folder"), QStringLiteral("contacts"));
}

int ContactsConnector::systemStatus() const
{
    return m_book->status();
}

QString ContactsConnector::name() const
{
    return localizedText(QStringLiteral("通讯录"));
}

QString ContactsConnector::summary() const
{
    return localizedText(QStringLiteral("按姓名查电话、邮箱和生日，帮你打电话、发消息"));
}

QStringList ContactsConnector::privacyNotes() const
{
    return {localizedText(QStringLiteral("按姓名查找联系人的电话、邮箱、公司和生日")),
            localizedText(QStringLiteral("只读取，不会修改或删除通讯录")),
            localizedText(QStringLiteral("只在你提问用到时读取，不保存、不同步")),
            localizedText(QStringLiteral("找到的联系人信息会发给你选择的模型服务"))};
}

QString ContactsConnector::phoneLabelText(const QString &label)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("cell"), QStringLiteral("手机")},   {QStringLiteral("iphone"), QStringLiteral("iPhone")},
        {QStringLiteral("main"), QStringLiteral("主要")},   {QStringLiteral("home"), QStringLiteral("住宅")},
        {QStringLiteral("work"), QStringLiteral("工作")},   {QStringLiteral("fax"), QStringLiteral("传真")},
        {QStringLiteral("pager"), QStringLiteral("传呼")}, {QStringLiteral("other"), QStringLiteral("其他")}};
    const auto it = known.constFind(label);
    if (it == known.constEnd())
        return label;
    return *it == QLatin1String("iPhone") ? *it : localizedText(*it);
}

std::optional<QString> ContactsConnector::birthdayText(int year, int month, int day)
{
    if (month < 1 || day < 1)
        return std::nullopt;
    const QString monthDay = QStringLiteral("%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    if (year <= 0)
        return monthDay;
    return QString::number(year) + u'-' + monthDay;
}

ContactsConnector::Match ContactsConnector::matchFromCard(const AddressCard &card)
{
    Match match;
    match.name = displayName(card);
    match.org = card.org;
    for (const auto &phone : card.phones)
        match.phones.append({phone.label.isEmpty() ? QString() : phoneLabelText(phone.label), phone.value});
    match.emails = card.emails;
    match.birthday = birthdayText(card.birthYear, card.birthMonth, card.birthDay);
    return match;
}

QList<ContactsConnector::Match> ContactsConnector::search(const QString &query, int limit) const
{
    QList<Match> out;
    const QString trimmed = query.trimmed();
    if (!enabled() || trimmed.isEmpty() || limit <= 0)
        return out;
    for (const AddressCard &card : m_book->cards()) {
        if (!matches(card, trimmed))
            continue;
        out << matchFromCard(card);
        if (out.size() >= limit)
            break;
    }
    return out;
}

QString ContactsConnector::describe(const Match &match)
{
    QStringList parts;
    parts << (!match.org.isEmpty() && match.org != match.name ? match.name + u'（' + match.org + u'）' : match.name);
    if (!match.phones.isEmpty()) {
        QStringList phones;
        for (const auto &phone : match.phones)
            phones << (phone.first.isEmpty() ? phone.second : phone.first + u' ' + phone.second);
        parts << QStringLiteral("电话：") + phones.join(u'、');
    }
    if (!match.emails.isEmpty())
        parts << QStringLiteral("邮箱：") + match.emails.join(u'、');
    if (match.birthday)
        parts << QStringLiteral("生日：") + *match.birthday;
    return parts.join(QStringLiteral(" · "));
}

QList<ContactMatch> ContactsConnector::search(const QString &query, int limit)
{
    QList<ContactMatch> out;
    for (const Match &match : std::as_const(*this).search(query, limit))
        out.append({match.name, match.primaryPhone(), describe(match)});
    return out;
}

ToolList ContactsConnector::tools()
{
    ToolList tools;
    QPointer<ContactsConnector> self(this);
    tools.push_back(makeTool(
        "search_contacts", "查通讯录", Risk::Read,
        "在用户的通讯录里按姓名、昵称或公司名查找联系人，返回电话、邮箱、生日（只读）。打电话、发短信、发邮件前不知道号码或邮箱时先用它查。",
        objectSchema(stringParam("query", "姓名、昵称或公司名", true)),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("查通讯录："), QStringLiteral("query")); },
        [self](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            if (!self || !self->enabled())
                co_return kOff;
            const auto query = argString(args, QStringLiteral("query"));
            if (!query)
                throw ToolError(QStringLiteral("缺少参数 query"));
            const QList<Match> found = std::as_const(*self).search(*query, 10);
            if (found.isEmpty())
                co_return QStringLiteral("通讯录里没有找到「") + *query + QStringLiteral("」");
            QStringList lines;
            for (const Match &match : found)
                lines << describe(match);
            co_return lines.join(u'\n');
        }));
    return tools;
}
