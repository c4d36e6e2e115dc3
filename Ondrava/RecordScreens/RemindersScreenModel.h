#pragma once

#include "Day.h"
#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <QVariant>
#include <QVariantList>

// The open reminders by date, marking one done, and the sheet that adds one.
class RemindersScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // Role "row": {id, title, subtitle} per open reminder, keyed by id.
    Q_PROPERTY(KeyedRowsModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool adding READ adding WRITE setAdding NOTIFY formChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    // The date field's DayValue.
    Q_PROPERTY(QVariant date READ date WRITE setDate NOTIFY formChanged)
    // Minutes after midnight, or null for no set time.
    Q_PROPERTY(QVariant time READ time WRITE setTime NOTIFY formChanged)
    // "NONE", "MONTHLY" or "YEARLY".
    Q_PROPERTY(QString rule READ rule WRITE setRule NOTIFY formChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)

public:
    explicit RemindersScreenModel(RecordDeps deps, QObject *parent = nullptr);

    QVariantList rows() const { return m_rows.rows(); }
    KeyedRowsModel *rowModel() { return &m_rows; }
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QVariant date() const;
    void setDate(const QVariant &date);
    QVariant time() const;
    void setTime(const QVariant &time);
    QString rule() const { return m_rule; }
    void setRule(const QString &rule);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    QString explanation() const;
    bool canSave() const { return !m_title.isEmpty(); }

    Q_INVOKABLE void complete(qint64 id);
    Q_INVOKABLE void add();

signals:
    void formChanged();

protected:
    void loadRecords() override;

private:
    KeyedRowsModel m_rows{QStringLiteral("id")};
    bool m_adding = false;
    QString m_title;
    std::optional<Day> m_date;
    std::optional<int> m_time;
    QString m_rule = QStringLiteral("NONE");
    QString m_note;
};
