#include "CalculatorModel.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DesktopClipboard.h"
#include "RelativeDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <cmath>

#include <nlohmann/json.hpp>

namespace {

const QString kDegrees = QStringLiteral("calculator.degrees");
const QString kGrouping = QStringLiteral("calculator.grouping");
const QString kScientific = QStringLiteral("calculator.scientific");
// Stored dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
// The file holds at most 200 short entries; a larger one is not ours to read.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// The row's date as the rest of the interface writes one ("Dec 31, 5:47 PM").
QString formatDate(const QDateTime &date)
{
    return monthDayTimeText(date, currentLanguage());
}

void putOnClipboard(const QString &value)
{
    DesktopClipboard::setText(value);
}

} // namespace

QVariant CalcHistoryList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const CalcEntry &e = m_entries[index.row()];
    switch (role) {
    case IdRole:
        return e.id.toString(QUuid::WithoutBraces).toUpper();
    case ExpressionRole:
        return e.expression;
    case ShownExpressionRole:
        return QString(e.expression).replace(QLatin1Char('*'), QStringLiteral("×")).replace(QLatin1Char('/'), QStringLiteral("÷"));
    case ResultRole:
        return e.result;
    case DateTextRole:
        return formatDate(e.date);
    default:
        return {};
    }
}

QHash<int, QByteArray> CalcHistoryList::roleNames() const
{
    return {{IdRole, "entryId"},
            {ExpressionRole, "expression"},
            {ShownExpressionRole, "shownExpression"},
            {ResultRole, "result"},
            {DateTextRole, "dateText"}};
}

void CalcHistoryList::prepend(const CalcEntry &entry)
{
    beginInsertRows({}, 0, 0);
    m_entries.prepend(entry);
    endInsertRows();
}

void CalcHistoryList::removeAt(int row)
{
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}

void CalcHistoryList::removeLast(int count)
{
    if (count <= 0)
        return;
    const int size = int(m_entries.size());
    beginRemoveRows({}, size - count, size - 1);
    m_entries.resize(size - count);
    endRemoveRows();
}

void CalcHistoryList::reset(const QList<CalcEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

CalculatorModel::CalculatorModel(std::optional<QString> file, AppWindows &windows, QObject *parent)
    : QObject(parent), m_file(std::move(file)), m_windows(windows)
{
    AppDefaults &defaults = appDefaults();
    m_degrees = defaults.boolean(kDegrees, true);
    m_grouping = defaults.boolean(kGrouping, false);
    m_scientific = defaults.boolean(kScientific, false);
    if (m_file)
        load();
    refreshPreview();
}

void CalculatorModel::setInput(const QString &value)
{
    if (m_input == value)
        return;
    m_input = value;
    m_holdsResult = false;
    emit inputChanged();
    refreshPreview();
}

void CalculatorModel::setDegrees(bool value)
{
    if (m_degrees == value)
        return;
    m_degrees = value;
    appDefaults().setValue(kDegrees, value);
    emit degreesChanged();
    refreshPreview();
}

void CalculatorModel::setGrouping(bool value)
{
    if (m_grouping == value)
        return;
    m_grouping = value;
    appDefaults().setValue(kGrouping, value);
    emit groupingChanged();
    refreshPreview();
}

void CalculatorModel::setScientific(bool value)
{
    if (m_scientific == value)
        return;
    m_scientific = value;
    appDefaults().setValue(kScientific, value);
    emit scientificChanged();
}

void CalculatorModel::setHistory(const QList<CalcEntry> &entries)
{
    if (entries == m_history.entries())
        return;
    m_history.reset(entries);
    emit historyChanged();
}

CalcPreview CalculatorModel::evaluate() const
{
    return CalcEngine::compute(m_input, m_degrees, m_grouping);
}

void CalculatorModel::refreshPreview()
{
    m_preview = evaluate();
    emit previewChanged();
}

std::optional<CalcEntry> CalculatorModel::commit()
{
    const CalcPreview preview = evaluate();
    if (!preview.result)
        return std::nullopt;
    const CalcEntry entry{QUuid::createUuid(), m_input.trimmed(), *preview.result, QDateTime::currentDateTimeUtc()};
    m_history.prepend(entry);
    m_history.removeLast(historyCount() - maxEntries);
    emit historyChanged();
    save();
    setInput(QString(*preview.result).remove(QLatin1Char(',')));
    m_holdsResult = true;
    return entry;
}

QString CalculatorModel::afterResult(const QString &typed) const
{
    // The engine's own reading of the typed text decides: full-width signs, × and ÷ and the
    // Chinese operator words continue as well as + and *.
    const QString normalized = CalcEngine::normalize(typed).trimmed();
    if (normalized.isEmpty())
        return m_input + typed;
    static const QString continuing = QStringLiteral("+-*/^%!°²³xX=)");
    if (continuing.contains(normalized.front()))
        return m_input + typed;
    return typed.trimmed();
}

void CalculatorModel::press(const QString &key)
{
    if (key == QStringLiteral("C")) {
        setInput({});
    } else if (key == QStringLiteral("⌫")) {
        if (m_input.isEmpty())
            return;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_input);
        finder.toEnd();
        const qsizetype last = finder.toPreviousBoundary();
        setInput(m_input.left(std::max<qsizetype>(0, last)));
    } else if (m_holdsResult) {
        setInput(afterResult(key));
    } else {
        setInput(m_input + key);
    }
}

void CalculatorModel::editInput(const QString &text)
{
    QString typed = text;
    // Typed at the end of a result left by a commit.
    if (m_holdsResult && text.size() > m_input.size() && text.startsWith(m_input))
        typed = afterResult(text.mid(m_input.size()));
    if (!typed.endsWith(QLatin1Char('='))) {
        setInput(typed);
        return;
    }
    setInput(typed.chopped(1));
    commit();
}

std::optional<CalcEntry> CalculatorModel::entry(const QString &id) const
{
    const QUuid uuid(id);
    for (const CalcEntry &e : history()) {
        if (e.id == uuid)
            return e;
    }
    return std::nullopt;
}

void CalculatorModel::reuseExpression(const QString &id)
{
    if (const auto e = entry(id))
        setInput(e->expression);
}

void CalculatorModel::deleteEntry(const QString &id)
{
    const QUuid uuid(id);
    for (int row = historyCount() - 1; row >= 0; --row) {
        if (history()[row].id == uuid)
            m_history.removeAt(row);
    }
    emit historyChanged();
    save();
}

void CalculatorModel::clearHistory()
{
    setHistory({});
    save();
}

void CalculatorModel::useResult(const QString &id)
{
    const auto e = entry(id);
    if (!e)
        return;
    const QString result = QString(e->result).remove(QLatin1Char(','));
    // The result goes on where the input waits for a number (nothing yet, an operator, an
    // opening bracket); after a number it would run into it ("56.5" and "16.8" made
    // "56.516.8"), so the calculation starts over from the result.
    const QString before = CalcEngine::normalize(m_input).trimmed();
    const bool waiting = before.isEmpty() || QStringLiteral("+-*/^(").contains(before.back());
    setInput(waiting ? m_input + result : result);
}

bool CalculatorModel::copyResult()
{
    const CalcPreview preview = evaluate();
    if (!preview.result)
        return false;
    putOnClipboard(QString(*preview.result).remove(QLatin1Char(',')));
    return true;
}

void CalculatorModel::copyEntryResult(const QString &id)
{
    if (const auto e = entry(id))
        putOnClipboard(e->result);
}

void CalculatorModel::copyExpressionAndResult(const QString &id)
{
    if (const auto e = entry(id))
        putOnClipboard(e->expression + QStringLiteral(" = ") + e->result);
}

QString CalculatorModel::askPrompt() const
{
    const CalcPreview preview = evaluate();
    QString prompt = text("帮我看看这个计算：\n算式：%1").arg(m_input);
    if (preview.steps.size() > 1)
        prompt += text("\n计算过程：\n") + preview.steps.join(QStringLiteral("\n= "));
    if (preview.error)
        prompt += text("\n报错：%1").arg(*preview.error);
    return prompt;
}

void CalculatorModel::askAssistant()
{
    const QString prompt = askPrompt();
    m_windows.showMainWindow();
    m_windows.openChat(prompt);
}

void CalculatorModel::load()
{
    QFile file(*m_file);
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    const nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_array())
        return;
    QList<CalcEntry> entries;
    for (const auto &object : json) {
        if (!object.is_object())
            return;
        const auto id = object.find("id");
        const auto expression = object.find("expression");
        const auto result = object.find("result");
        const auto date = object.find("date");
        if (id == object.end() || !id->is_string() || expression == object.end() || !expression->is_string() ||
            result == object.end() || !result->is_string() || date == object.end() || !date->is_number())
            return;
        const QUuid uuid(QString::fromStdString(id->get<std::string>()));
        const double seconds = date->get<double>();
        if (uuid.isNull() || !std::isfinite(seconds) || std::fabs(seconds) > 1e11)
            return;
        entries << CalcEntry{uuid, QString::fromStdString(expression->get<std::string>()),
                             QString::fromStdString(result->get<std::string>()),
                             kReferenceDate.addMSecs(qint64(seconds * 1000))};
    }
    m_history.reset(entries);
}

void CalculatorModel::save()
{
    if (!m_file)
        return;
    QDir().mkpath(QFileInfo(*m_file).absolutePath());
    nlohmann::json json = nlohmann::json::array();
    for (const CalcEntry &e : history()) {
        json.push_back({{"id", e.id.toString(QUuid::WithoutBraces).toUpper().toStdString()},
                        {"expression", e.expression.toStdString()},
                        {"result", e.result.toStdString()},
                        {"date", double(kReferenceDate.msecsTo(e.date)) / 1000.0}});
    }
    const std::string bytes = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QSaveFile out(*m_file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(bytes.data(), qint64(bytes.size()));
    out.commit();
}
