#pragma once

#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <QCoroTask>
#include <QVariantList>

#include <optional>

// The people of the user's circle (never the user's own record), next birthday first.
class PeopleScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // Role "row": {id, title, subtitle, trailing, soon, family, relation, gender}, keyed by id.
    Q_PROPERTY(KeyedRowsModel *rowModel READ rowModel CONSTANT)

public:
    explicit PeopleScreenModel(RecordDeps deps, QObject *parent = nullptr);

    QVariantList rows() const { return m_rows.rows(); }
    KeyedRowsModel *rowModel() { return &m_rows; }

    // 0 opens the form of a new person.
    Q_INVOKABLE void openPerson(qint64 id);
    // Takes the birthdays (and missing phone numbers) of the address book's contacts into the
    // people of the same name, adding those not there yet.
    Q_INVOKABLE void importContacts();

    // One contact with a birthday: family name then given name, the birthday (year 0 when the
    // card has none) and the first phone number.
    struct ContactBirthday
    {
        QString name;
        int year = 0;
        int month = 0;
        int day = 0;
        QString phone;
    };
    // The contacts with a birthday of the address-book folder, in its order and at most
    // `maxImported`; none when the folder is not set or cannot be read. Runs on any thread.
    static std::optional<QList<ContactBirthday>> readContactBirthdays(const QString &folder);
    // A huge address book is read only this far.
    static constexpr int maxImported = 10000;
    static constexpr int maxNameLength = 200;

signals:
    // After every load of the list, whether or not a row changed.
    void rowsChanged();

protected:
    void loadRecords() override;

private:
    QCoro::Task<void> runImport(QString folder);

    KeyedRowsModel m_rows{QStringLiteral("id")};
};
