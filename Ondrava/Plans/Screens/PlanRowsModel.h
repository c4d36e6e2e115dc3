#pragma once

#include "IncrementalListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rows of the list of plans, each under its section's title: a view makes only the rows
// it shows and their section headers, and a change of the plans updates the rows that differ.
class PlanRowsModel : public IncrementalListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the repayments model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row
    {
        qint64 id = 0;
        QString section;
        QString title;
        QString subtitle;
        std::optional<QString> trailing;
        bool alert = false;
        double progress = -1; // < 0: no bar
        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Roles { PlanIdRole = Qt::UserRole + 1, SectionRole, TitleRole, SubtitleRole, TrailingRole, AlertRole, ProgressRole };

    explicit PlanRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
