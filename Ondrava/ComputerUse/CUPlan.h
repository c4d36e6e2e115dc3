#pragma once

#include "JSON.h"

#include <QString>
#include <QStringList>

#include <optional>

// The plan the assistant proposes and the user confirms before a computer-use session.
struct CUPlan
{
    QString goal;
    QStringList steps;            // 1 to 12, numbering removed
    std::optional<QString> app;
    std::optional<QString> url;   // an absolute http or https address
    QStringList fill;             // fill references, sorted, no duplicates

    friend bool operator==(const CUPlan &, const CUPlan &) = default;

    // From the arguments of a propose_plan call; throws ToolError with the text for the model.
    static CUPlan parse(const JSONObject &args);
};

// A key combination of the key tool: key code and modifier flags of the session's key table.
struct CUKeyCombo
{
    quint16 keyCode = 0;
    quint64 flags = 0;
    QString canonical;

    friend bool operator==(const CUKeyCombo &, const CUKeyCombo &) = default;
};

namespace KeyFlags {
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
}

std::optional<CUKeyCombo> parseKeyCombo(const QString &text);
// The agent never presses these: the system combinations, "eject", and on this desktop every
// combination holding Control and Alt together (both "cmd" and "ctrl" press Control), Alt+F1
// and Alt+F2.
bool isRefusedCombo(quint16 keyCode, const QString &canonical);
