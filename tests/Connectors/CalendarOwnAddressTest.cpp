#include "CalendarReader.h"

#include "AppDefaults.h"
#include "CalendarStore.h"
#include "FolderAccess.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Meetings the user declined are left out without the hidden setting: the user is known by
// the signed-in account's address, by a calendar folder named after an address, and by the
// addresses the setting lists.
class CalendarOwnAddressTest : public OndravaTest
{
protected:
    void writeDeclined(const QString &folder, const QString &title, const QString &attendee)
    {
        const QString path = env.path("calendars/" + folder);
        QDir().mkpath(path);
        QFile file(path + u'/' + title + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:" + title.toUtf8()
                   + "\r\nDTSTART:20250304T010000Z\r\nDTEND:20250304T020000Z\r\nSUMMARY:" + title.toUtf8()
                   + "\r\nATTENDEE;PARTSTAT=DECLINED:mailto:" + attendee.toUtf8()
                   + "\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:host@example.org\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    void writeFile(const QString &relative, const QByteArray &text)
    {
        QFile file(env.path("calendars/" + relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList titles()
    {
        appDefaults().setValue(QString::fromLatin1(kCalendarReadFolderKey), env.path("calendars"));
        VdirCalendarStore store([] { return CalendarReader::folderIn(appDefaults()); },
                                [] { return CalendarReader::ownAddressesIn(appDefaults()); });
        QStringList out;
        for (const CalendarEntry &entry : store.events(QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                                       QDateTime(QDate(2025, 3, 8), QTime(0, 0))))
            if (!entry.declinedByUser)
                out << entry.title;
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(CalendarOwnAddressTest, DeclinedMeetingsAreKnownWithoutTheHiddenSetting)
{
    writeDeclined(QStringLiteral("me@example.org"), QStringLiteral("own-folder"), QStringLiteral("ME@example.org"));
    writeDeclined(QStringLiteral("work"), QStringLiteral("named-folder"), QStringLiteral("me.work@example.com"));
    writeFile(QStringLiteral("work/displayname"), "me.work@example.com\n");
    writeDeclined(QStringLiteral("home"), QStringLiteral("account"), QStringLiteral("lin@example.net"));
    writeDeclined(QStringLiteral("home"), QStringLiteral("other-mailbox"), QStringLiteral("lin@old.example.net"));
    writeDeclined(QStringLiteral("home"), QStringLiteral("someone-else"), QStringLiteral("guest@example.org"));
    // A folder's address is its own only: another calendar's attendee of that name is not the user.
    writeDeclined(QStringLiteral("home"), QStringLiteral("folder-address-elsewhere"), QStringLiteral("me@example.org"));

    EXPECT_EQ(titles(), (QStringList{QStringLiteral("account"), QStringLiteral("folder-address-elsewhere"),
                                     QStringLiteral("other-mailbox"), QStringLiteral("someone-else")}));

    appDefaults().setValue(QString::fromLatin1(kCloudEmailKey), QStringLiteral("Lin@Example.net"));
    appDefaults().setValue(QString::fromLatin1(kCalendarOwnAddressKey), QStringLiteral(" lin@old.example.net ; x@y.z"));
    EXPECT_EQ(CalendarReader::ownAddressesIn(appDefaults()),
              (QStringList{QStringLiteral("lin@old.example.net"), QStringLiteral("x@y.z"), QStringLiteral("Lin@Example.net")}));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("folder-address-elsewhere"), QStringLiteral("someone-else")}));
}
