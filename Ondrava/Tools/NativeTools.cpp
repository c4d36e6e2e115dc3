/*
 * Gives a language model tools that act on the device: calendar events, alarms, messages, mail,
 * calls, call cards, maps and web pages. Each tool pairs a short display line with a coroutine
 * that checks the arguments and then acts through the calendar folder, alarm function, presenter
 * or opener of a shared environment, or only shows a card. Messages and calls take the same path:
 * resolveRecipient finds a number, dialableNumber checks it, and the presenter gets the result.
 * Unusable input mostly ends in a ToolError before anything is opened. The store and the contacts
 * are held as plain pointers and must outlive the tools.
 */
#include "NativeTools.h"

#include "DataStore.h"
#include "DateParsing.h"
#include "DeviceStores.h"
#include "SystemPresenter.h"
#include "ToolText.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kMessageFailure = QStringLiteral("无法打开「信息」");
const QString kCallFailure = QStringLiteral("这台设备不能打电话");
// Longer than any phone number or mail address; keeps a runaway argument out of an address.
constexpr int kMaxAddressLength = 254;

QString clockTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString nativeDayText(const Day &day)
{
    return day.description();
}

// Minute 485 gives 485 / 60 = 8 and 485 % 60 = 5, so "08:05".
QString timeText(int minuteOfDay)
{
    return clockTwoDigits(minuteOfDay / 60) + QLatin1Char(':') + clockTwoDigits(minuteOfDay % 60);
}

QString optionalArg(const JSONObject &args, const char *key)
{
    return argString(args, QString::fromLatin1(key)).value_or(QString());
}

// The query-allowed characters of a URL (RFC 3986 pchar plus "/" and "?") stay as they are.
QString queryAllowedEncode(const QString &text, const QByteArray &alsoEncode = {})
{
    // These come on top of letters, digits and "-._~", which Qt leaves unencoded anyway. "%" and
    // "#" are missing from the list, so they are always encoded.
    QByteArray allowed = "!$&'()*+,;=:@/?";
    // Replacing a character with nothing takes it off the list of exceptions, and so it gets
    // encoded.
    for (char c : alsoEncode)
        allowed.replace(c, QByteArray());
    return QString::fromLatin1(QUrl::toPercentEncoding(text, allowed));
}

// The order matters: the opener is asked to open only a valid address whose scheme it says it
// handles.
bool openWithScheme(AddressOpener &opener, const QUrl &url)
{
    return url.isValid() && opener.handlesScheme(url.scheme()) && opener.open(url);
}

Day todayOf(const QDateTime &now)
{
    return Day::fromLocal(now);
}

} // namespace

// Encodes text for use as one value in a query. "a&b=c" becomes "a%26b%3Dc"; left as they are, the
// separators would start another parameter, and many readers take "+" for a space.
QString urlQueryEncode(const QString &text)
{
    return queryAllowedEncode(text, "&=?+");
}

// Accepts 3 to 20 ASCII digits with an optional leading plus and returns them unchanged. Spaces
// and hyphens are refused here, so text with punctuation has to be reduced first.
std::optional<QString> normalizedPhoneNumber(const QString &text)
{
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{3,20}$"));
    if (phone.match(text).hasMatch())
        return text;
    return std::nullopt;
}

// The pattern has no room for a comma, a space or a second "@", so a list of recipients fails. The
// domain needs at least one dot. Length is tested first, so the pattern never runs on oversized
// text.
bool isSingleMailAddress(const QString &text)
{
    static const QRegularExpression mail(QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return text.size() <= kMaxAddressLength && mail.match(text).hasMatch();
}

// Tries three sources in a fixed order: digits in the text itself, the people on record, then the
// contacts. It returns a single clear result or throws a text that tells the model what to ask the
// user; it does not guess between several. Contacts may be null.
Recipient resolveRecipient(const QString &to, DataStore &store, ContactsLookup *contacts)
{
    // Only decimal digits make a number; Chinese numerals are part of names (王五, 三楼).
    int digits = 0;
    for (QChar c : to) {
        if (c.isDigit())
            ++digits;
    }
    // Three digits or more make the text a number, so 小满2 is still looked up as a name. The number
    // keeps digits and plus signs only: "010-1234" becomes "0101234", and the original text serves
    // as the name.
    if (digits > 2) {
        QString phone;
        for (QChar c : to) {
            // isDigit also accepts decimal digits of other scripts, such as full-width ones;
            // digitValue turns them into ASCII.
            if (c.isDigit())
                phone += QChar(u'0' + c.digitValue());
            else if (c == u'+')
                phone += c;
        }
        return {to, phone};
    }

    // A person on record without a phone does not end the search; the contacts may still have the
    // number.
    if (auto person = store.personNamed(to); person && !person->phone().isEmpty())
        return {person->name(), person->phone()};

    const bool canSearch = contacts && contacts->usable();
    if (canSearch) {
        QList<ContactMatch> withPhone;
        // Only matches with a phone count towards the choice, so three hits of which one has a
        // number are still a clear answer.
        for (const auto &match : contacts->search(to, 10)) {
            if (match.preferredPhone)
                withPhone << match;
        }
        if (withPhone.size() == 1)
            return {withPhone.front().name, *withPhone.front().preferredPhone};
        if (withPhone.size() > 1) {
            QStringList described;
            for (const auto &match : withPhone)
                described << match.description;
            throw ToolError(QStringLiteral("通讯录里有好几个「") + to + QStringLiteral("」：") + described.join(u'；')
                            + QStringLiteral("。请问用户是哪一个，或直接给出号码"));
        }
        // Contacts were searched here. The other failure text below is for when they could not be,
        // and tells the user where to turn them on.
        throw ToolError(QStringLiteral("亲友档案和通讯录里都没有找到 ") + to + QStringLiteral(" 的电话，请直接给出号码"));
    }
    throw ToolError(QStringLiteral("没有找到 ") + to
                    + QStringLiteral(" 的电话（开启 我的 → 分身 → 连接器 → 通讯录 后可以从通讯录查找），请直接给出号码"));
}

namespace {

// A stored or typed number reduced to digits; the tool's failure text when it is none.
QString dialableNumber(const QString &phone, const QString &failure)
{
    // Spaces, hyphens and brackets fall away: "(010) 12-34" becomes "0101234". A letter is kept on
    // purpose, so "12a45" fails the check as a whole instead of being dialled as 1245.
    QString cleaned;
    for (QChar c : phone) {
        if (c.isDigit())
            cleaned += QChar(u'0' + c.digitValue());
        else if (c == u'+' || c.isLetter() || c.isSymbol())
            cleaned += c; // kept so that the check below refuses them
    }
    if (auto number = normalizedPhoneNumber(cleaned))
        return *number;
    // The caller supplies the text, so a message and a call each fail in their own words.
    throw ToolError(failure);
}

} // namespace

// Fills in defaults for what the caller left out and then builds the tools. The handlers share one
// environment, so it lives as long as any of them.
ToolList nativeTools(DataStore &store, ContactsLookup *contacts, NativeToolDeps deps)
{
    if (!deps.calendarFolder)
        deps.calendarFolder = calendarWriteFolder;
    // The default presenter is built from the opener, so this has to happen before deps is moved
    // from below.
    if (!deps.presenter)
        deps.presenter = std::make_shared<SystemPresenter>(deps.opener);
    auto env = std::make_shared<NativeToolDeps>(std::move(deps));
    DataStore *storePtr = &store;
    ToolList tools;

    tools.push_back(makeTool(
        "add_calendar_event", "添加日历日程", Risk::External,
        "在系统日历中新建日程（会弹出日历确认页）。时间格式 yyyy-MM-dd HH:mm。",
        objectSchema(stringParam("notes", "备注", false, stringParam("location", "地点", false,
            booleanParam("all_day", "是否全天", false, stringParam("end", "结束时间，默认开始后 1 小时", false,
            stringParam("start", "开始时间", true, stringParam("title", "标题", true))))))),
        [](const JSONObject &args) {
            return toolText(QStringLiteral("日历：%@ %@"), {optionalArg(args, "start"), optionalArg(args, "title")});
        },
        [env](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const Day today = todayOf(env->clock->now());
            const QString startText = requireArg(args, QStringLiteral("start"));
            const auto start = parseDayAndTime(startText, today);
            if (!start)
                throw ToolError(QStringLiteral("开始时间无法识别"));
            CalendarEventDraft event;
            event.start = start->day.localDate(start->minuteOfDay);
            // A missing end and an unreadable one are treated alike: a start at 15:00 gives an end
            // at 16:00. For an all-day event this extra hour does no harm, as the writer raises
            // the end to at least the next day.
            const auto end = parseDayAndTime(argString(args, QStringLiteral("end")), today);
            event.end = end ? end->day.localDate(end->minuteOfDay) : event.start.addSecs(3600);
            event.allDay = argBool(args, QStringLiteral("all_day")).value_or(false);
            event.title = requireArg(args, QStringLiteral("title"));
            event.location = optionalArg(args, "location");
            event.notes = optionalArg(args, "notes");

            // A failed write is returned as the tool's answer together with its reason, and no
            // card is shown.
            const auto written = writeCalendarEvent(env->calendarFolder(), event);
            if (!written.uid)
                co_return QStringLiteral("保存到日历失败：") + written.error;
            ChatCard card;
            card.type = QStringLiteral("calendar");
            card.title = event.title;
            card.date = nativeDayText(start->day);
            // An all-day event leaves the card's time empty, so that a midnight nobody asked for
            // is not displayed.
            if (!event.allDay)
                card.time = timeText(start->minuteOfDay);
            if (!event.location.isEmpty())
                card.note = event.location;
            card.startMillis = event.start.toMSecsSinceEpoch();
            context.sink->card = card;
            co_return QStringLiteral("用户已保存到日历。");
        }));

    tools.push_back(makeTool(
        "set_alarm", "设置闹钟", Risk::External,
        "设置系统闹钟（静音模式下也会响）。time 格式 HH:mm；date 可选，默认今天或明天最近的一次。",
        objectSchema(stringParam("label", "闹钟标签", false, stringParam("date", "日期 yyyy-MM-dd（可选）", false,
            stringParam("time", "时间 HH:mm", true)))),
        [](const JSONObject &args) {
            return toolText(QStringLiteral("闹钟：%@ %@ %@"),
                            {optionalArg(args, "date"), optionalArg(args, "time"), optionalArg(args, "label")});
        },
        [env](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const auto clock = parseClockTime(requireArg(args, QStringLiteral("time")));
            if (!clock)
                throw ToolError(QStringLiteral("时间无法识别"));
            const QDateTime now = env->clock->now();
            const Day today = todayOf(now);
            // A date that is absent or cannot be read counts as today.
            Day day = Day::parse(argString(args, QStringLiteral("date")), today).value_or(today);
            const int minute = clock->hour * 60 + clock->minute;
            QDateTime moment = day.localDate(minute);
            // At 08:00, a request for 07:30 moves to tomorrow. An alarm for exactly this moment
            // moves too, because equal counts as past. Only one day is added, so a date further
            // back stays in the past and is refused below.
            if (moment <= now) {
                day = day.adding(1);
                moment = day.localDate(minute);
            }
            // A day further back than yesterday cannot be meant: an alarm there would never ring.
            if (moment <= now)
                throw ToolError(QStringLiteral("闹钟日期已经过去，请给出今天以后的日期"));
            const QString label = optionalArg(args, "label");
            // The alarm function is optional in the environment, so it is tested before the call.
            if (!env->setAlarm)
                throw ToolError(QStringLiteral("闹钟暂时不可用"));
            // Named, not a temporary of the co_await: GCC 12 destroys those twice on a throw.
            auto setting = env->setAlarm(label, moment);
            // The card is built only after this returns, so an alarm that failed with an exception
            // leaves none behind. The id goes into the card's ref, tying the card to this alarm.
            const auto [alarmId, answer] = co_await setting;
            ChatCard card;
            card.type = QStringLiteral("alarm");
            card.title = label.isEmpty() ? QStringLiteral("闹钟") : label;
            card.date = nativeDayText(day);
            card.time = timeText(minute);
            card.ref = alarmId;
            context.sink->card = card;
            co_return answer;
        }));

    tools.push_back(makeTool(
        "compose_sms", "发短信", Risk::External,
        "弹出短信编辑界面并填好内容，由用户点击发送。to 可以是号码或亲友姓名。",
        objectSchema(stringParam("body", "短信内容", true, stringParam("to", "收件人号码或亲友姓名", true))),
        [](const JSONObject &args) {
            return toolText(QStringLiteral("短信给 %@：%@"), {optionalArg(args, "to"), optionalArg(args, "body")});
        },
        [env, storePtr, contacts](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const Recipient recipient = resolveRecipient(requireArg(args, QStringLiteral("to")), *storePtr, contacts);
            const QString body = requireArg(args, QStringLiteral("body"));
            // Numbers from the records and contacts pass through here as well, since they may be
            // stored with spaces or hyphens.
            const QString phone = dialableNumber(recipient.phone, kMessageFailure);
            // A named local: GCC 12 mishandles temporaries of a throwing call in co_return.
            const QString done = env->presenter->composeSMS(phone, body);
            co_return done;
        }));

    tools.push_back(makeTool(
        "compose_email", "写邮件", Risk::External,
        "弹出邮件编辑界面并填好收件人、主题和正文，由用户点击发送。",
        objectSchema(stringParam("body", "正文", true, stringParam("subject", "主题", true,
            stringParam("to", "收件人邮箱", true)))),
        [](const JSONObject &args) {
            return toolText(QStringLiteral("邮件给 %@：%@"), {optionalArg(args, "to"), optionalArg(args, "subject")});
        },
        [env](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const QString to = requireArg(args, QStringLiteral("to"));
            const QString subject = requireArg(args, QStringLiteral("subject"));
            const QString body = requireArg(args, QStringLiteral("body"));
            // A named local: GCC 12 mishandles temporaries of a throwing call in co_return.
            const QString done = env->presenter->composeEmail(to, subject, body);
            co_return done;
        }));

    tools.push_back(makeTool(
        "make_call", "打电话", Risk::External, "拨打电话（系统会再次确认）。to 可以是号码或亲友姓名。",
        objectSchema(stringParam("to", "号码或亲友姓名", true)),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("拨打 "), QStringLiteral("to")); },
        [env, storePtr, contacts](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const Recipient recipient = resolveRecipient(requireArg(args, QStringLiteral("to")), *storePtr, contacts);
            // The same check as for messages, with the failure text for calls; the presenter is
            // not reached if the number is refused.
            const QString phone = dialableNumber(recipient.phone, kCallFailure);
            // A named local: GCC 12 mishandles temporaries of a throwing call in co_return.
            const QString done = env->presenter->placeCall(phone);
            co_return done;
        }));

    // Only puts a card in the chat and dials nothing, which is why it needs neither the presenter
    // nor the opener.
    tools.push_back(makeTool(
        "prepare_call", "准备通话", Risk::Write,
        "用户要打一个需要事先想好说什么的电话（预约、咨询、投诉、退款、找客服等）时，生成一张通话卡片：对方号码 + 这通电话要说的要点，用户点卡片上的「拨打」后自己通话。只是想直接打给某人时用 make_call。to 可以是号码、亲友或通讯录里的姓名；points 是 2～6 条简短要点，按通话顺序（先说明来意，再列要提供的信息、要问的问题、能接受的底线）。",
        objectSchema(arrayParam("points", "通话要点，2～6 条", true, stringParam("purpose", "这通电话的目的，一句话", true,
            stringParam("to", "号码或姓名", true)))),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("准备通话："), QStringLiteral("to")); },
        [storePtr, contacts](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const Recipient recipient = resolveRecipient(requireArg(args, QStringLiteral("to")), *storePtr, contacts);
            QStringList raw = argStrings(args, QStringLiteral("points"));
            // A model may send the points as one string instead of an array; its lines are then
            // taken as the points.
            if (raw.isEmpty()) {
                const auto value = args.find(QStringLiteral("points"));
                if (value != args.end() && value->second.isString())
                    raw = value->second.stringValue().split(u'\n');
            }
            QStringList points;
            for (const auto &point : raw) {
                // Blank points are dropped, so "a", an empty line and "b" make two points.
                if (const QString trimmed = point.trimmed(); !trimmed.isEmpty())
                    points << trimmed;
            }
            const QString purpose = requireArg(args, QStringLiteral("purpose"));
            ChatCard card;
            card.type = QStringLiteral("call");
            card.title = recipient.name;
            card.category = purpose;
            // Keeps the first eight points, a little more than the description asks for, so a
            // slightly long list is not cut.
            card.note = points.mid(0, 8).join(u'\n');
            card.ref = recipient.phone;
            context.sink->card = card;
            co_return QStringLiteral("已生成通话卡片（") + recipient.name + u' ' + recipient.phone
                + QStringLiteral("），用户点「拨打」后自己通话。不要再调用 make_call。");
        }));

    tools.push_back(makeTool(
        "open_map", "地图导航", Risk::External, "在地图中搜索地点或导航。",
        objectSchema(stringParam("query", "地点或关键词，如“附近的药店”", true)),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("地图："), QStringLiteral("query")); },
        [env](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            // A named local: GCC 12 mishandles temporaries of a throwing call in co_return.
            const QString done = env->presenter->openMap(requireArg(args, QStringLiteral("query")));
            co_return done;
        }));

    tools.push_back(makeTool(
        "open_url", "打开网页", Risk::External, "在浏览器中打开网址（如政务办事、预约页面）。",
        objectSchema(stringParam("url", "https 网址", true)),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("打开 "), QStringLiteral("url")); },
        [env](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            QString text = requireArg(args, QStringLiteral("url"));
            // The lower-case copy serves only for comparing; the address keeps its own case, since
            // paths can depend on it.
            const QString lower = text.toLower();
            if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://"))) {
                // Any other scheme (file:, javascript:, …) is refused; a bare host gets https.
                if (text.contains(QLatin1String("://")) || QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:[^0-9]")).match(text).hasMatch())
                    throw ToolError(QStringLiteral("网址无效"));
                // "host:8080" gets this far because a colon followed by a digit is taken for a
                // port, while "mailto:a" has a letter there and is refused above.
                text.prepend(QStringLiteral("https://"));
            }
            // Strict mode reports malformed text as invalid, where the tolerant default would try
            // to repair it.
            const QUrl url(text, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            // The scheme and host are checked again on the parsed address, which is what gets
            // opened, and not on the typed text. Opening comes last because it is the step with an
            // effect; if the opener declines, the same error is raised.
            if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                || !openWithScheme(*env->opener, url))
                throw ToolError(QStringLiteral("网址无效"));
            co_return QStringLiteral("已在浏览器中打开。");
        }));

    return tools;
}
