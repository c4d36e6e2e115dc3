#pragma once

#include <QTest>
#include <gtest/gtest.h>

// QtTest's QTRY_* macros report to QtTest, which does not run under GoogleTest: a timeout there
// returns from the test and it passes. These wait the same way and fail the GoogleTest test.
// The optional last argument is the timeout in milliseconds (5 s by default).
#define ASSERT_EVENTUALLY(cond, ...) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); } __VA_OPT__(, ) __VA_ARGS__)) << "never true: " #cond

#define ASSERT_EVENTUALLY_EQ(actual, expected, ...)                                              \
    do {                                                                                          \
        /* the comparison below reports both values on a timeout */                            \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); } __VA_OPT__(, ) __VA_ARGS__); \
        ASSERT_EQ(actual, expected);                                                              \
    } while (false)
