#pragma once

#include "KeyedRowsModel.h"
#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the assistant did: the newest logged actions, a row each, one unfolded at a time.
// The first page is read when the screen opens and more as the list nears its end, up to
// `shownRows`; a new action comes in at the top without the other rows being made again.
class AuditScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    // Rows keyed by "id": {id, title, status, tone, time, args, result}; tone is "secondary",
    // "accent", "faint" or "danger".
    Q_PROPERTY(KeyedRowsModel *rows READ rowModel CONSTANT)
    // The record number of the unfolded row, 0 for none.
    Q_PROPERTY(qint64 open READ open NOTIFY openChanged)
public:
    static constexpr int shownRows = 200;
    // More than a tall window shows at once.
    static constexpr int pageRows = 40;

    explicit AuditScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    KeyedRowsModel *rowModel() { return &m_rows; }
    QVariantList rows() const { return m_rows.rows(); }
    qint64 open() const { return m_open; }
    Q_INVOKABLE void toggle(qint64 id);
    // Reads the next page, while fewer than `shownRows` are shown and the log has more.
    Q_INVOKABLE void loadMore();

    // The label and tone of a logged status; any unknown status reads as a failure.
    static std::pair<QString, QString> status(const QString &status);

public slots:
    // Reads the newest rows again, as many as are shown (a page at least).
    void reload();

signals:
    void openChanged();

private:
    QVariantList read(int offset, int count) const;

    KeyedRowsModel m_rows{QStringLiteral("id")};
    // The last read came back short: the log has no older row.
    bool m_atEnd = false;
    qint64 m_open = 0;
};
