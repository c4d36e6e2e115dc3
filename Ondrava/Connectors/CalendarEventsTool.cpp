#include "CalendarEventsTool.h"

#include "CalendarReader.h"
#include "DataToolsSupport.h"
#include "FolderAccess.h"

#include <QPointer>

Tool calendarEventsTool(std::function<bool()> calendarRead, CalendarReader *reader)
{
    using namespace DataToolsSupport;
    return makeTool(
        "get_calendar_events", "查看日程", Risk::Read,
        "读取用户日历文件夹里某段时间的日程（只读）。start 为开始日期 yyyy-MM-dd，默认今天；days 为天数，默认 7，最多 31。",
        objectSchema(integerParam("days", "天数（1–31）", false, stringParam("start", "开始日期 yyyy-MM-dd", false))),
        [](const JSONObject &args) {
            return toolText(QStringLiteral("查看日程：%@"),
                            {argString(args, QStringLiteral("start")).value_or(toolText(QStringLiteral("今天")))});
        },
        [calendarRead = std::move(calendarRead), reader = QPointer<CalendarReader>(reader)](JSONObject args,
                                                                                            ToolContext) -> QCoro::Task<QString> {
            if (reader)
                reader->refreshStatus();
            if (!calendarRead() || !reader || reader->status() != FolderAccess::granted)
                co_return QStringLiteral("用户没有开启日历读取，可以引导去 我的 → 分身 → 数据来源 开启");
            const Day today = Day::fromLocal(QDateTime::currentDateTime());
            const Day start = readDay(argString(args, QStringLiteral("start")), today).value_or(today);
            const auto asked = argInt(args, QStringLiteral("days"));
            const int days = asked ? int(std::clamp<qint64>(*asked, 1, 31)) : 7;
            auto events = co_await reader->readEvents(start, days);
            if (events.isEmpty())
                co_return dayText(start) + QStringLiteral(" 起 %1 天内没有日程").arg(days);
            SourceContext::sortEvents(events);
            QStringList lines;
            for (qsizetype i = 0; i < events.size() && i < 100; ++i)
                lines << events[i].line();
            if (events.size() > 100)
                lines << QStringLiteral("还有 %1 条，缩短时间范围再查").arg(events.size() - 100);
            co_return lines.join(u'\n');
        });
}
