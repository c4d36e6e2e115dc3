#pragma once

#include "AppWindows.h"
#include "JsonYaml.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <variant>

// The four things the formatter does with a text.
enum class FormatterMode { pretty, minify, toYAML, toJSON };

namespace FormatterModes {
QString rawValue(FormatterMode mode);
std::optional<FormatterMode> fromRaw(const QString &raw);
QString title(FormatterMode mode);
bool usesIndent(FormatterMode mode);
// The output text, or why there is none.
std::variant<QString, FormatFailure> apply(FormatterMode mode, const QString &input, int indent);
} // namespace FormatterModes

// The one formatter state shared by the formatter's screen and its floating panel for the life
// of the process (nothing is stored): it renders 0.25 s after the last edit and at once on a
// mode or indentation change. A large input converts on a worker thread; a result older than
// the latest change is dropped.
class FormatterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    // Read by the view instead of the input itself: a megabyte handed to script on every
    // keystroke costs the GUI thread its garbage collections.
    Q_PROPERTY(bool inputEmpty READ inputEmpty NOTIFY inputChanged)
    Q_PROPERTY(bool inputBlank READ inputBlank NOTIFY inputChanged)
    Q_PROPERTY(QString mode READ modeRaw WRITE setModeRaw NOTIFY modeChanged)
    Q_PROPERTY(int indent READ indent WRITE setIndent NOTIFY indentChanged)
    Q_PROPERTY(QString output READ output NOTIFY outputChanged)
    Q_PROPERTY(QString kindName READ kindName NOTIFY kindChanged)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY failureChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged)

public:
    static constexpr int debounceMs = 250;
    // Inputs from this many UTF-16 units on convert off the GUI thread.
    static constexpr qsizetype workerThreshold = 64 * 1024;

    // `windows`: the main window's chat that a text is asked about in.
    explicit FormatterModel(AppWindows &windows = AppWindows::none(), QObject *parent = nullptr);

    QString input() const { return m_input; }
    bool inputEmpty() const { return m_input.isEmpty(); }
    bool inputBlank() const;
    void setInput(const QString &value);
    FormatterMode mode() const { return m_mode; }
    void setMode(FormatterMode mode);
    QString modeRaw() const { return FormatterModes::rawValue(m_mode); }
    void setModeRaw(const QString &raw);
    int indent() const { return m_indent; }
    void setIndent(int value);
    QString output() const { return m_output; }
    JsonYaml::Kind kind() const { return m_kind; }
    QString kindName() const { return JsonYaml::kindName(m_kind); }
    const std::optional<FormatFailure> &failure() const { return m_failure; }
    bool hasFailure() const { return m_failure.has_value(); }
    QString failureText() const { return m_failure ? m_failure->displayText() : QString(); }
    bool working() const { return m_working; }

    Q_INVOKABLE void render();
    void scheduleRender();

    Q_INVOKABLE static QString modeTitle(const QString &raw);
    Q_INVOKABLE static bool modeUsesIndent(const QString &raw);
    // The lines of the input: one more than its line breaks (CR LF counts once).
    int lineCount() const;
    // The sample document of the interface language ("en" or any other).
    static QString sample(const QString &language);
    // A shown view fills an empty input with the sample, then renders.
    Q_INVOKABLE void viewShown();
    Q_INVOKABLE void copyOutput() const;
    Q_INVOKABLE void replaceInput();
    Q_INVOKABLE QString explainPrompt() const;
    // Brings the main window forward and hands the input to the assistant.
    Q_INVOKABLE void askAssistant();


signals:
    void inputChanged();
    void modeChanged();
    void indentChanged();
    void outputChanged();
    void kindChanged();
    void failureChanged();
    void workingChanged();
    // A render finished and its result is shown (tests and benchmarks wait on it).
    void rendered();
    // Announced with each render rather than each keystroke: counting the lines of a large
    // input on every change would cost the GUI thread a pass over the whole text.
    void lineCountChanged();

private:
    void apply(quint64 generation, const std::variant<QString, FormatFailure> &result);
    void setWorking(bool value);

    QString m_input;
    FormatterMode m_mode = FormatterMode::pretty;
    int m_indent = 2;
    QString m_output;
    JsonYaml::Kind m_kind = JsonYaml::Kind::json;
    std::optional<FormatFailure> m_failure;
    QTimer m_debounce;
    quint64 m_generation = 0;
    bool m_working = false;
    mutable std::optional<int> m_lineCount;
    AppWindows &m_windows;
};
