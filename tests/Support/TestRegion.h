#pragma once

#include "Region.h"

// The region a test sets; other until it sets one.
class TestRegion final : public RegionSource
{
public:
    Region current() const override { return value; }

    Region value = Region::other;
};
