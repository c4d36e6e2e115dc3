#pragma once

#include "EncryptedBackup.h"

#include <functional>
#include <optional>

// The cheapest key derivation the format takes, so that tests spend no time on it.
inline constexpr qint64 cheapOps = 1;
inline constexpr qint64 cheapMem = 8192;

// The kind of the failure `run` throws, if it throws one.
inline std::optional<EncryptedBackup::Failure::Kind> failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const EncryptedBackup::Failure &f) {
        return f.kind();
    }
    return std::nullopt;
}
