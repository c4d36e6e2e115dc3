#pragma once

#include "StatementFile.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FilingScreenServices;

// The rows of a parsed statement, their include marks and categories as the user changes them,
// the totals, and the import that writes one expense per included row.
class StatementPreviewModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the statement import sheet")
    Q_PROPERTY(QString file READ file CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString summary READ summary NOTIFY totalsChanged)
    Q_PROPERTY(int includedCount READ includedCount NOTIFY totalsChanged)
    Q_PROPERTY(QString importText READ importText NOTIFY totalsChanged)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QStringList categoryTitles READ categoryTitles CONSTANT)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DayTextRole,
        CategoryRole,
        IncludeRole,
        SkipTextRole,
        AmountTextRole,
        IncomeRole,
        LastRole,
        CategoryTitleRole,
    };

    StatementPreviewModel(FilingScreenServices *services, QString file, StatementImport data,
                          QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString file() const { return m_file; }
    QString title() const;
    QString summary() const;
    int includedCount() const { return m_includedCount; }
    QString importText() const;
    QStringList categories() const;
    QStringList categoryTitles() const;
    const StatementImport &statement() const { return m_data; }

    // Spending and income of the included rows, in fen.
    qint64 spendingFen() const { return m_spendingFen; }
    qint64 incomeFen() const { return m_incomeFen; }

    Q_INVOKABLE void setInclude(int row, bool include);
    Q_INVOKABLE void setCategory(int row, const QString &category);
    // Writes the included rows as expenses. On a failed save nothing stays inserted, the
    // preview and its choices stay, and the failure is toasted; false then.
    Q_INVOKABLE bool importIncluded();
    Q_INVOKABLE void cancel();

    // 30 → "30", 30.5 → "30.50"; no grouping.
    static QString moneyText(double yuan);
    static QString moneyTextOfFen(qint64 fen);

signals:
    void totalsChanged();
    void dismissRequested();

private:
    QPointer<FilingScreenServices> m_services;
    QString m_file;
    StatementImport m_data;
    // Kept as marks change: the sheet's texts read them on every change, and a pass over a
    // long statement each time would hold up the interface.
    int m_includedCount = 0;
    qint64 m_spendingFen = 0;
    qint64 m_incomeFen = 0;

    void count(const StatementRow &row, int sign);
};
