#pragma once

#include "RecordScreenModel.h"

#include <QVariantList>

// The people of the user's circle (never the user's own record), next birthday first.
class PeopleScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // {id, title, subtitle, trailing, soon, family, relation, gender}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit PeopleScreenModel(RecordEnvironment environment, QObject *parent = nullptr);

    QVariantList rows() const { return m_rows; }

    // 0 opens the form of a new person.
    Q_INVOKABLE void openPerson(qint64 id);

signals:
    void rowsChanged();

protected:
    void reload() override;

private:
    QVariantList m_rows;
};
