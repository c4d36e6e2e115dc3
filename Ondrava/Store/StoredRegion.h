#pragma once

#include "Region.h"

#include <QObject>

#include <optional>

class DataStore;

// The user's region: the "app_region" profile entry when it holds a region, else the system
// locale's. Read once and kept until a profile entry is saved or the locale changes.
class StoredRegion final : public QObject, public RegionSource
{
    Q_OBJECT

public:
    explicit StoredRegion(DataStore &store, QObject *parent = nullptr);

    Region current() const override;

    // The profile key that holds the user's choice; empty or no region means automatic.
    static constexpr const char *Key = "app_region";

signals:
    // The region may be another now.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget();

    DataStore &m_store;
    mutable std::optional<Region> m_cached;
};
