/*
 * Converts typed JSON or YAML into the chosen layout and publishes either the text or a failure.
 * Edits restart a debounce timer, while a change of mode or indent renders at once. Short input is
 * converted directly and long input on a worker thread, with both results passing through the
 * model's apply method. A generation counter, raised by each edit and each render, ties a result
 * to the input it came from, so a late worker cannot overwrite newer output.
 */
#include "FormatterModel.h"

#include "AppLanguage.h"
#include "DesktopClipboard.h"
#include "TextCut.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString formatterText(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

// Empty text counts as blank too, since the loop then finds no character to object to.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

namespace FormatterModes {

QString rawValue(FormatterMode mode)
{
    switch (mode) {
    case FormatterMode::pretty:
        return QStringLiteral("pretty");
    case FormatterMode::minify:
        return QStringLiteral("minify");
    case FormatterMode::toYAML:
        return QStringLiteral("toYAML");
    case FormatterMode::toJSON:
        return QStringLiteral("toJSON");
    }
    return {};
}

std::optional<FormatterMode> fromRaw(const QString &raw)
{
    // Compares against rawValue so the names are spelled in one place; a new mode must be added to
    // this list as well, or its name is not recognised.
    for (const FormatterMode mode :
         {FormatterMode::pretty, FormatterMode::minify, FormatterMode::toYAML, FormatterMode::toJSON}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString title(FormatterMode mode)
{
    switch (mode) {
    case FormatterMode::pretty:
        return formatterText("美化");
    case FormatterMode::minify:
        return formatterText("压缩");
    case FormatterMode::toYAML:
        return QStringLiteral("JSON → YAML");
    case FormatterMode::toJSON:
        return QStringLiteral("YAML → JSON");
    }
    return {};
}

bool usesIndent(FormatterMode mode)
{
    return mode == FormatterMode::pretty || mode == FormatterMode::toJSON;
}

// Uses its arguments and no model state, which lets render run it on a worker thread. Parse and
// emit failures are refined against the input before they are returned.
std::variant<QString, FormatFailure> apply(FormatterMode mode, const QString &input, int indent)
{
    if (isBlank(input))
        return FormatFailure{formatterText("内容是空的"), std::nullopt, std::nullopt, FormatFailure::Format::none};
    const JsonYaml::Kind kind = JsonYaml::detect(input);
    const JsonYaml::ParseResult parsed = JsonYaml::parse(input, kind);
    if (const auto *failure = std::get_if<FormatFailure>(&parsed))
        return FormatFailure::refined(*failure, input);
    // A reference into the tree held by parsed, which must therefore stay alive until the output
    // is written.
    const YamlNode &root = *std::get<YamlNode::Ptr>(parsed);
    // Pretty keeps the format it detected, so YAML input stays YAML. Minify has no YAML form here:
    // YAML input such as "a: 1" comes out as compact JSON.
    const bool yaml = mode == FormatterMode::toYAML || (mode == FormatterMode::pretty && kind == JsonYaml::Kind::yaml);
    if (yaml) {
        const JsonYaml::EmitResult emitted = JsonYaml::emitYAML(root);
        if (const auto *failure = std::get_if<FormatFailure>(&emitted))
            return FormatFailure::refined(*failure, input);
        return QString::fromStdString(std::get<std::string>(emitted));
    }
    std::string out;
    JsonYaml::writeJSON(root, mode != FormatterMode::minify, indent, 0, out);
    return QString::fromStdString(out);
}

} // namespace FormatterModes

FormatterModel::FormatterModel(AppWindows &windows, QObject *parent) : QObject(parent), m_windows(windows)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &FormatterModel::render);
}

void FormatterModel::setInput(const QString &value)
{
    if (value == m_input)
        return;
    m_input = value;
    // The cached count must go before inputChanged is emitted, or a listener asking for lineCount
    // would get that of the old text.
    m_lineCount.reset();
    // Makes a running worker's result stale immediately, without waiting for the debounced render.
    ++m_generation;
    emit inputChanged();
    scheduleRender();
}

bool FormatterModel::inputBlank() const
{
    return isBlank(m_input);
}

void FormatterModel::setMode(FormatterMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
    render();
}

void FormatterModel::setModeRaw(const QString &raw)
{
    if (const auto mode = FormatterModes::fromRaw(raw))
        setMode(*mode);
}

void FormatterModel::setIndent(int value)
{
    if (value == m_indent)
        return;
    m_indent = value;
    emit indentChanged();
    render();
}

void FormatterModel::scheduleRender()
{
    // Starting an active timer restarts it, so a burst of edits ends in one render, debounceMs
    // after the last.
    m_debounce.start();
}

void FormatterModel::render()
{
    // A render requested directly also covers the pending edit, so the timer must not trigger a
    // second one.
    m_debounce.stop();
    const quint64 generation = ++m_generation;
    const JsonYaml::Kind kind = JsonYaml::detect(m_input);
    if (kind != m_kind) {
        m_kind = kind;
        emit kindChanged();
    }
    if (isBlank(m_input)) {
        // Blank input is published as an empty result, which clears the old output and failure;
        // the "empty" failure of FormatterModes::apply is not shown for it.
        apply(generation, QString());
        return;
    }
    if (m_input.size() < workerThreshold) {
        apply(generation, FormatterModes::apply(m_mode, m_input, m_indent));
        return;
    }
    setWorking(true);
    auto *watcher = new QFutureWatcher<std::variant<QString, FormatFailure>>(this);
    // Connected before setFuture so that a quickly finished job is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A stale job leaves the working flag alone, because it now belongs to the newer render.
        if (generation == m_generation) {
            setWorking(false);
            apply(generation, watcher->result());
        }
    });
    // Mode, text and indent are copied into the task, so later edits to the model do not reach the
    // running conversion.
    watcher->setFuture(QtConcurrent::run(FormatterModes::apply, m_mode, m_input, m_indent));
}

void FormatterModel::apply(quint64 generation, const std::variant<QString, FormatFailure> &result)
{
    if (generation != m_generation)
        return;
    setWorking(false);
    // One of the two stays empty: a failure clears the previous output, and a success clears the
    // previous failure.
    QString output;
    std::optional<FormatFailure> failure;
    if (const auto *text = std::get_if<QString>(&result))
        output = *text;
    else
        failure = std::get<FormatFailure>(result);
    if (output != m_output) {
        m_output = output;
        emit outputChanged();
    }
    if (failure != m_failure) {
        m_failure = failure;
        emit failureChanged();
    }
    emit lineCountChanged();
    // Sent for every accepted result, even when output and failure are unchanged.
    emit rendered();
}

void FormatterModel::setWorking(bool value)
{
    if (value == m_working)
        return;
    m_working = value;
    emit workingChanged();
}

QString FormatterModel::modeTitle(const QString &raw)
{
    const auto mode = FormatterModes::fromRaw(raw);
    return mode ? FormatterModes::title(*mode) : QString();
}

bool FormatterModel::modeUsesIndent(const QString &raw)
{
    const auto mode = FormatterModes::fromRaw(raw);
    return mode && FormatterModes::usesIndent(*mode);
}

int FormatterModel::lineCount() const
{
    if (m_lineCount)
        return *m_lineCount;
    // Counts line breaks plus one, so empty text has one line. A "\r\n" pair is one break and a
    // lone "\r" is none: "a\r\nb\n" gives 3.
    int lines = 1;
    for (qsizetype i = 0; i < m_input.size(); ++i) {
        const QChar c = m_input.at(i);
        if (c == QLatin1Char('\n')) {
            ++lines;
        } else if (c == QLatin1Char('\r') && i + 1 < m_input.size() && m_input.at(i + 1) == QLatin1Char('\n')) {
            ++lines;
            ++i;
        }
    }
    m_lineCount = lines;
    return lines;
}

QString FormatterModel::sample(const QString &language)
{
    if (language == QLatin1String("en"))
        return QStringLiteral(
            R"({"name":"Velmor","version":"1.2.0","tools":["Calendar","Clipboard history","Formatter"],"local":true})");
    return QStringLiteral(R"({"name":"岚朵","version":"1.2.0","tools":["日历","剪贴板历史","格式化"],"local":true})");
}

void FormatterModel::viewShown()
{
    // Tests for empty, not blank, so spaces left by the user are not replaced by the sample.
    if (m_input.isEmpty()) {
        m_input = sample(currentLanguage());
        m_lineCount.reset();
        ++m_generation;
        emit inputChanged();
    }
    render();
}

void FormatterModel::copyOutput() const
{
    DesktopClipboard::setText(m_output);
}

void FormatterModel::replaceInput()
{
    setInput(m_output);
}

QString FormatterModel::explainPrompt() const
{
    // The two-argument form of arg fills both places in one pass; with chained calls, a "%2"
    // inside the first value would be replaced as well.
    return formatterText("帮我看看这段 %1 是什么意思、有没有问题：\n```\n%2\n```")
        .arg(kindName(), leadingCharacters(m_input, 6000));
}

void FormatterModel::askAssistant()
{
    const QString prompt = explainPrompt();
    m_windows.showMainWindow();
    m_windows.openChat(prompt);
}
