#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CalendarReader;
class DataSources;

// The data-sources screen: health summaries from the phone, the calendar switch with its
// consent and permission row, and the access read again whenever the application is back.
class DataSourcesScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ConnectorScreens")
    Q_PROPERTY(int days READ days NOTIFY changed)
    Q_PROPERTY(bool calendarOn READ calendarOn NOTIFY changed)
    Q_PROPERTY(QString calendarSubtitle READ calendarSubtitle NOTIFY changed)
    Q_PROPERTY(bool showsPermissionRow READ showsPermissionRow NOTIFY changed)
    Q_PROPERTY(bool consenting READ consenting NOTIFY changed)
    Q_PROPERTY(QStringList calendarNotes READ calendarNotes CONSTANT)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(bool canImportBill READ canImportBill CONSTANT)
    Q_PROPERTY(QString ownAddress READ ownAddress WRITE setOwnAddress NOTIFY changed)
public:
    // `statementImport` takes a picked bill file; none: the page has no bill row.
    DataSourcesScreenModel(DataSources *sources, CalendarReader *reader,
                           std::function<bool(const QString &path)> statementImport = {}, QObject *parent = nullptr);

    int days() const { return m_days; }
    bool calendarOn() const;
    QString calendarSubtitle() const;
    bool showsPermissionRow() const;
    bool consenting() const { return m_consenting; }
    QStringList calendarNotes() const;
    QString folder() const;
    bool canImportBill() const { return bool(m_statementImport); }
    // The user's own addresses besides the account's, to leave out the meetings the user declined.
    QString ownAddress() const;
    void setOwnAddress(const QString &text);

    // When the screen is shown: counts the days of health summaries again.
    Q_INVOKABLE void appear();
    // Off at once; on asks for consent the first time, then for access.
    Q_INVOKABLE void toggleCalendar(bool on);
    // The consent sheet's answer.
    Q_INVOKABLE void decide(bool accept);
    // The permission row: asks for the calendar folder.
    Q_INVOKABLE void openPermission();
    // The application became active again.
    Q_INVOKABLE void applicationActivated();
    // The bill row's picked file goes to the statement import; false (the page says
    // "文件读取失败") when it is no local file or cannot be read.
    Q_INVOKABLE bool importBill(const QUrl &file);

signals:
    void changed();

private:
    void requestAccess();

    QPointer<DataSources> m_sources;
    QPointer<CalendarReader> m_reader;
    int m_days = 0;
    bool m_calendarDenied = false;
    bool m_consenting = false;
    std::function<bool(const QString &path)> m_statementImport;
};
