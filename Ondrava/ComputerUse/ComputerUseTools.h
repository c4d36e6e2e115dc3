#pragma once

#include "AppWindows.h"
#include "CUPlan.h"
#include "ComputerUsePanelRequests.h"
#include "ComputerUseSession.h"
#include "Tool.h"

#include <QMap>
#include <QSet>

// One value the device may type into a form for the user, as the autofill sources give it.
struct CUFillItem
{
    QString id;         // "doc:12:number", "person:3:phone", "profile:…"
    QString title;      // the item, e.g. "身份证"
    QString fieldLabel; // the field, e.g. "号码"
    QString masked;     // the preview the model may see
    QString text;       // the full value; never shown, logged or sent to the model
    bool documentNumber = false;

    // title · field (masked), in full-width brackets, or " (…)" for English.
    QString label(const QString &language) const;
};

// What the main assistant's computer-use tools need of the application.
struct ComputerUseToolDeps
{
    std::shared_ptr<UIDriver> driver;
    std::shared_ptr<LLMClient> llm;
    std::shared_ptr<LLMClient> vision;
    std::function<void(const ActionLog &)> audit;
    // The fill items of the user's records, labelled in the language ("zh" or "en").
    std::function<QList<CUFillItem>(const QString &language)> fillItems;
    // True only when the device owner authenticated with the reason shown.
    std::function<QCoro::Task<bool>(QString)> authorize;
    // The permissions window, when the driver is not allowed to act.
    AppWindows *windows = &AppWindows::none();
    // The heads-up panel of a run; none shows nothing.
    ComputerUsePanelRequests *panel = nullptr;
    CULimits limits;
    std::chrono::milliseconds settle{350};
};

// "list_fill_fields" and "propose_plan"; `services` gives nothing before the application is built.
ToolList cuTools(std::function<ComputerUseToolDeps *()> services);
// Tools that always ask the user first, whatever policy the user set (except "never").
const QSet<QString> &alwaysAskTools();
// The switch "computerUse.enabled": on when absent or not a Boolean.
bool computerUseEnabled();
void setComputerUseEnabled(bool enabled);
QMap<QString, QString> computerUseFillLabels(const QList<CUFillItem> &items, const QString &language);
// Runs a confirmed plan to its end; throws ToolError for the refusals.
// `report` is told when the session ended otherwise than completed.
QCoro::Task<QString> startComputerUse(CUPlan plan, qint64 conversationId, ComputerUseToolDeps &services,
                                      std::shared_ptr<ToolReport> report = {});
QString computerUseResult(const ComputerUseSession::Phase &end, int steps);
