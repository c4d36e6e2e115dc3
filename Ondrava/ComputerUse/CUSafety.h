#pragma once

#include "UINode.h"

#include <QString>
#include <QStringList>

#include <optional>

// The safety vocabulary every action passes through: the sensitive controls the agent stops
// in front of, the numbers masked in every text it writes, the combos it never presses.
namespace CUSafety {

enum class Block { payment, submitOrder, password, captcha, bankCard, secureField };

QString rawValue(Block block);
// Chinese, for the model.
QString chineseLabel(Block block);
// In the interface language.
QString label(Block block);

const QStringList &refusedCombos();

std::optional<Block> classify(const QStringList &texts);
// `ancestors` root first, parent last.
std::optional<Block> blockForPress(const UINode &node, const QList<UINode> &ancestors);
std::optional<Block> blockForTyping(const UINode &node);
std::optional<std::pair<UINode, Block>> checkoutControl(const std::optional<UINode> &tree);

// Compiles the word and number patterns ahead, on any thread; the first window listing would
// otherwise compile them all on the thread that shows it.
void prepare();

QString tailTag(const QString &number);
QString mask(const QString &text, const QStringList &knownNumbers);
bool mentionsKnownNumber(const QString &text, const QStringList &knownNumbers);
// Every non-overlapping match of the ICU pattern replaced by `tag`; the text unchanged when
// the pattern does not compile.
QString replaceMatches(const QString &text, const QString &pattern, const QString &tag);

} // namespace CUSafety

struct CULimits
{
    int maxSteps = 40;
    double maxDuration = 600.0;
    friend bool operator==(const CULimits &, const CULimits &) = default;
};
