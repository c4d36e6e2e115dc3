#pragma once

#include "Markdown.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A reply's block tree laid out as flat rows for one QML column. Setting a longer text
// while a reply streams only changes the rows that differ, so the rows above keep their
// delegates and their rich text.
class MarkdownDocument : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    struct Row
    {
        QString kind;       // heading, paragraph, code, rule, item, table
        QString html;       // inline rich text; the verbatim code for "code"
        int level = 0;      // heading level
        int indent = 0;     // list depth
        int quote = 0;      // quote depth
        QString marker;     // bullet character or number
        QString markerKind; // bullet, number, task
        int markerWidth = 0;
        bool checked = false;
        QStringList header;
        QVariantList rows;  // table body: list of lists of rich text
        QVariantList align; // 0 leading, 1 center, 2 trailing
        int spacing = 8;    // space above the row

        bool operator==(const Row &) const = default;
    };

    enum Roles {
        KindRole = Qt::UserRole + 1, HtmlRole, LevelRole, IndentRole, QuoteRole, MarkerRole,
        MarkerKindRole, MarkerWidthRole, CheckedRole, HeaderRole, RowsRole, AlignRole, SpacingRole
    };

    explicit MarkdownDocument(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    static QList<Row> layout(const std::vector<MDBlock> &blocks);

signals:
    void textChanged();

private:
    QString m_text;
    QList<Row> m_rows;
};
