#pragma once

#include "AppWindows.h"
#include "CalcEngine.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QUuid>

#include <functional>
#include <optional>

// One recorded calculation.
struct CalcEntry
{
    QUuid id;
    QString expression;
    QString result;
    QDateTime date;

    friend bool operator==(const CalcEntry &a, const CalcEntry &b)
    {
        return a.id == b.id && a.expression == b.expression && a.result == b.result && a.date == b.date;
    }
};

// The tape's rows over the model's history, newest first.
class CalcHistoryList : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, ExpressionRole, ShownExpressionRole, ResultRole, DateTextRole };

    explicit CalcHistoryList(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CalcEntry> &entries() const { return m_entries; }
    void prepend(const CalcEntry &entry);
    void removeAt(int row);
    void removeLast(int count);
    void reset(const QList<CalcEntry> &entries);

private:
    QList<CalcEntry> m_entries;
};

// The one calculator state shared by every calculator view: the expression being typed, the
// three display settings kept in the user defaults, and the tape kept in
// "calculator-history.json".
class CalculatorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(bool degrees READ degrees WRITE setDegrees NOTIFY degreesChanged)
    Q_PROPERTY(bool grouping READ grouping WRITE setGrouping NOTIFY groupingChanged)
    Q_PROPERTY(bool scientific READ scientific WRITE setScientific NOTIFY scientificChanged)
    Q_PROPERTY(CalcHistoryList *history READ historyList CONSTANT)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY historyChanged)
    // The live answer for the current input and settings.
    Q_PROPERTY(QString result READ result NOTIFY previewChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY previewChanged)
    Q_PROPERTY(QString error READ error NOTIFY previewChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY previewChanged)
    Q_PROPERTY(bool incomplete READ incomplete NOTIFY previewChanged)
    Q_PROPERTY(QStringList steps READ steps NOTIFY previewChanged)

public:
    static constexpr int maxEntries = 200;

    // Without a file the model neither loads nor saves.
    // `windows`: the main window's chat that a result is asked about in.
    explicit CalculatorModel(std::optional<QString> file = std::nullopt, AppWindows &windows = AppWindows::none(),
                             QObject *parent = nullptr);

    QString input() const { return m_input; }
    void setInput(const QString &value);
    bool degrees() const { return m_degrees; }
    void setDegrees(bool value);
    bool grouping() const { return m_grouping; }
    void setGrouping(bool value);
    bool scientific() const { return m_scientific; }
    void setScientific(bool value);
    const QList<CalcEntry> &history() const { return m_history.entries(); }
    // Does not save: the writer calls save().
    void setHistory(const QList<CalcEntry> &entries);
    CalcHistoryList *historyList() { return &m_history; }
    int historyCount() const { return int(m_history.entries().size()); }

    CalcPreview evaluate() const;
    QString result() const { return m_preview.result.value_or(QString()); }
    bool hasResult() const { return m_preview.result.has_value(); }
    QString error() const { return m_preview.error.value_or(QString()); }
    bool hasError() const { return m_preview.error.has_value(); }
    bool incomplete() const { return m_preview.incomplete; }
    QStringList steps() const { return m_preview.steps; }

    std::optional<CalcEntry> commit();
    void save();

    Q_INVOKABLE bool commitInput() { return commit().has_value(); }
    Q_INVOKABLE void press(const QString &key);
    // The field's edit: an "=" typed or pasted at the end commits.
    Q_INVOKABLE void editInput(const QString &text);
    Q_INVOKABLE void reuseExpression(const QString &id);
    Q_INVOKABLE void deleteEntry(const QString &id);
    Q_INVOKABLE void clearHistory();
    // The tape's single click: the entry's result, without commas, after the operator the input
    // ends in, or in place of an input that ends in a number.
    Q_INVOKABLE void useResult(const QString &id);
    // Copies the live result without commas; false when there is none.
    Q_INVOKABLE bool copyResult();
    Q_INVOKABLE void copyEntryResult(const QString &id);
    Q_INVOKABLE void copyExpressionAndResult(const QString &id);
    // The question handed to the assistant for the current input.
    Q_INVOKABLE QString askPrompt() const;
    // Brings the main window forward and starts a conversation with askPrompt().
    Q_INVOKABLE void askAssistant();


signals:
    void inputChanged();
    void degreesChanged();
    void groupingChanged();
    void scientificChanged();
    void historyChanged();
    void previewChanged();

private:
    void load();
    void refreshPreview();
    std::optional<CalcEntry> entry(const QString &id) const;

    // What was typed after a commit's result: a new number replaces the result, an operator
    // goes on from it.
    QString afterResult(const QString &typed) const;

    std::optional<QString> m_file;
    AppWindows &m_windows;
    QString m_input;
    // The input is the result the last commit left there, untouched since.
    bool m_holdsResult = false;
    bool m_degrees = true;
    bool m_grouping = false;
    bool m_scientific = false;
    CalcHistoryList m_history;
    CalcPreview m_preview;
};
