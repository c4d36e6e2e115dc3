#pragma once

#include "SelfPerson.h"

// The person a test binds as the user; none until it sets one.
class TestSelfPerson final : public SelfPerson
{
public:
    TestSelfPerson() = default;
    explicit TestSelfPerson(std::optional<qint64> person) : person(person) {}
    std::optional<qint64> id() const override { return person; }

    std::optional<qint64> person;
};
