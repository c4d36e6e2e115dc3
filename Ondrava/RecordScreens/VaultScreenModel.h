#pragma once

#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"
#include "VaultGateModel.h"

#include <QVariantList>

// Every document, grouped by owner: the user's, each person's, and those whose owner is gone.
class VaultScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // Role "row": {ownerId, title, shortName, unassigned, rows: [{id, title, subtitle, trailing,
    // level, type}]} per section, keyed by owner, so a saved document changes its own section
    // and the others keep theirs.
    Q_PROPERTY(KeyedRowsModel *sectionModel READ sectionModel CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(VaultGateModel *gate READ gate CONSTANT)

public:
    explicit VaultScreenModel(RecordDeps deps, QObject *parent = nullptr);

    // A document's row is a little shorter than most: twelve under the section's title fill
    // the window.
    static constexpr int firstPageRows = 12;

    QVariantList sections() const { return m_sections.rows(); }
    KeyedRowsModel *sectionModel() { return &m_sections; }
    bool empty() const { return m_empty; }
    VaultGateModel *gate() { return &m_gate; }

    Q_INVOKABLE void openDocument(qint64 id);
    // Owner 0: a new document of the user; else one preset to that person.
    Q_INVOKABLE void addDocument(qint64 ownerId);
    Q_INVOKABLE void dismiss();

signals:
    void emptyChanged();

protected:
    void loadRecords() override;

private:
    // One section of the page: its owner and the documents of it that are shown.
    struct PlannedSection
    {
        qint64 ownerId = 0;
        bool person = false;
        QList<qint64> documents;
    };
    // Reads the shown documents and people whole and makes the page's sections of them.
    void showPage(const QList<PlannedSection> &planned, bool empty);
    void setEmpty(bool empty);

    VaultGateModel m_gate;
    KeyedRowsModel m_sections{QStringLiteral("ownerId")};
    bool m_empty = true;
};
