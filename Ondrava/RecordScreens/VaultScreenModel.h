#pragma once

#include "RecordScreenModel.h"
#include "VaultGateModel.h"

#include <QVariantList>

// Every document, grouped by owner: the user's, each person's, and those whose owner is gone.
class VaultScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // {ownerId, title, shortName, unassigned, rows: [{id, title, subtitle, trailing, level, type}]}
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY sectionsChanged)
    Q_PROPERTY(VaultGateModel *gate READ gate CONSTANT)

public:
    explicit VaultScreenModel(RecordEnvironment environment, QObject *parent = nullptr);

    QVariantList sections() const { return m_sections; }
    bool empty() const { return m_empty; }
    VaultGateModel *gate() { return &m_gate; }

    Q_INVOKABLE void openDocument(qint64 id);
    // Owner 0: a new document of the user; else one preset to that person.
    Q_INVOKABLE void addDocument(qint64 ownerId);
    Q_INVOKABLE void dismiss();

signals:
    void sectionsChanged();

protected:
    void loadRecords() override;

private:
    VaultGateModel m_gate;
    QVariantList m_sections;
    bool m_empty = true;
};
