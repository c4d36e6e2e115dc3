#pragma once

#include "ClipboardStore.h"
#include "SearchKeys.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QQmlEngine>

// One clipboard view's list: the store's entries, pinned first, filtered by the search text
// (substring, source application, pinyin and initials of the preview), with the selection as
// an index into that list and the actions on the selected or previewed entry.
class ClipboardViewModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClipboardStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(QVariantMap preview READ preview NOTIFY previewChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, SymbolRole, PreviewRole, PinnedRole, DateTextRole };

    static constexpr int promptLength = 4000;
    static constexpr int searchKeyLength = 40;

    explicit ClipboardViewModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ClipboardStore *store() const { return m_store; }
    void setStore(ClipboardStore *store);
    QString query() const { return m_query; }
    void setQuery(const QString &value);
    int selected() const { return m_selected; }
    void setSelected(int value);
    int count() const { return int(m_shown.size()); }
    const QList<ClipItem> &shown() const { return m_shown; }
    QString emptyText() const;
    bool hasPreview() const { return m_selected >= 0 && m_selected < count(); }
    QVariantMap preview() const;

    // The shown list for a search text.
    QList<ClipItem> filtered(const QList<ClipItem> &items, const QString &query);

    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    // Ctrl+P and Backspace: true when they acted, else the field takes the key.
    Q_INVOKABLE bool togglePinSelected();
    Q_INVOKABLE bool deleteSelected();
    // `handBack`: the panel closed first and the keyboard returns to the window in front.
    Q_INVOKABLE void pasteSelected(bool handBack);
    Q_INVOKABLE void paste(const QString &id, bool handBack);
    Q_INVOKABLE void togglePin(const QString &id);
    Q_INVOKABLE void clear();
    Q_INVOKABLE QString askPrompt(const QString &id) const;
    Q_INVOKABLE void askAssistant(const QString &id);
    Q_INVOKABLE void excludeSource(const QString &id);

    // Row times and the preview's time in the interface language.
    static QString relativeText(const QDateTime &date, const QDateTime &now, const QString &language);
    static QString kindSymbol(ClipItem::Kind kind);

signals:
    void storeChanged();
    void queryChanged();
    void selectedChanged();
    void listChanged();
    void previewChanged();

private:
    // Selects the entry wherever the list now shows it.
    void follow(const QString &id);
    void rebuild();
    const SearchKeys &keysFor(const ClipItem &item);

    QPointer<ClipboardStore> m_store;
    QString m_query;
    int m_selected = 0;
    QList<ClipItem> m_shown;
    QHash<QString, std::pair<QString, SearchKeys>> m_keys;
};
