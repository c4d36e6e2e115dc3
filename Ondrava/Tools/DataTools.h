#pragma once

#include "Tool.h"

#include <functional>
#include <optional>

class DataStore;
class Person;
struct Day;

// What the record tools are built over; the container fills it once.
struct DataToolDeps
{
    DataStore *store = nullptr;
    // The record number of the person bound as the user.
    std::function<std::optional<qint64>()> selfPersonId = [] { return std::nullopt; };
    // The other family member whose own profile this person is.
    std::function<std::optional<QString>(const Person &)> familyOwnerName = [](const Person &) { return std::nullopt; };
    // Deletes a repayment plan with its entries (the plan store); none leaves plans alone.
    std::function<void(qint64 planId)> deletePlan;
    // Today in the user's time zone, asked at every run.
    std::function<Day()> today;
    // The monthly spending budget in yuan (UserPreferences.monthlyBudget); 0 or less is none.
    std::function<double()> monthlyBudget = [] { return 0.0; };
    std::function<void(double)> setMonthlyBudget = [](double) {};
    // Where the photos of documents and meals are kept.
    std::function<QString()> imageFolder;
};

// The number text of the answers: whole numbers as integers, others with two decimals.
QString decimalText(double value);

// The 27 record tools, in the order offered to the model.
ToolList dataTools(DataToolDeps services);
