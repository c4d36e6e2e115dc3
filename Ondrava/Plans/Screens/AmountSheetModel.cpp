/*
 * Backs a sheet for entering one amount: the text is parsed anew on each query, and saving passes
 * the parsed value to a callback.
 */
#include "AmountSheetModel.h"

#include "AppLanguage.h"
#include "PlanForm.h"

AmountSheetModel::AmountSheetModel(QString title, QString note, QString text, std::function<void(qint64)> onSave,
                                   QObject *parent)
    : FormSheet(parent), m_title(std::move(title)), m_note(std::move(note)), m_text(std::move(text)),
      m_onSave(std::move(onSave))
{
}

std::optional<qint64> AmountSheetModel::amount() const
{
    const auto fen = PlanForm::fen(m_text);
    // Unreadable text and amounts below 1 fen are both treated as no amount.
    if (!fen || *fen < 1)
        return std::nullopt;
    return fen;
}

QString AmountSheetModel::error() const
{
    // Blank text shows no error, though canSave() still refuses it.
    if (m_text.trimmed().isEmpty() || amount())
        return QString();
    return localizedText(QStringLiteral("金额看不懂"));
}

bool AmountSheetModel::canSave() const
{
    return !m_busy && amount().has_value();
}

void AmountSheetModel::save()
{
    if (!canSave())
        return;
    if (m_onSave)
        m_onSave(*amount());
}
