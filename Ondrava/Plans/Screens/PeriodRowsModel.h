#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The rows of a plan's period list: one per period, each followed by the prepayments and
// rate changes recorded for it. Only the rows that differ change when the plan does.
class PeriodRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plan detail model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row
    {
        bool event = false;
        int period = 0;
        qint64 entryId = 0;
        QString title;
        QString subtitle;
        std::optional<QString> trailing;
        QString tone; // "", "green", "tertiary", "red"
        bool tappable = false;
        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Roles { EventRole = Qt::UserRole + 1, PeriodRole, EntryIdRole, TitleRole, SubtitleRole, TrailingRole, ToneRole, TappableRole };

    explicit PeriodRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const std::vector<Row> &rows() const { return m_rows; }
    void setRows(std::vector<Row> rows);

signals:
    void countChanged();

private:
    std::vector<Row> m_rows;
};
