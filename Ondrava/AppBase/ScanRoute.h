#pragma once

#include <QString>

// One service and model to try when reading a document image.
namespace ScanRoute {
struct Pick
{
    QString id;
    QString model;

    bool operator==(const Pick &) const = default;
};
} // namespace ScanRoute
