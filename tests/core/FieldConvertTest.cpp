/*
 * Holds the text-to-number parsers and FloatText to strict rules. Each integer text goes through
 * both the 32-bit and the byte parser, so one table shows where their ranges part. Floats have a
 * table of their own, and FloatText is checked by feeding its output back into ParseFloatText.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/FieldConvert.h"

namespace volix {
namespace {

TEST(FieldConvert, IntegerTextsConvertStrictly) {
    struct Case {
        const char* text;
        // An empty optional means the parser must return false; a filled one is also the value it
        // must store.
        std::optional<std::int32_t> int32;
        std::optional<int> byte;
    };
    // The lowest int32 is spelled -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before the minus is applied.
    const Case cases[] = {
        {"12", 12, 12},
        {" 12 ", 12, 12},
        {"+7", 7, 7},
        {"-1", -1, std::nullopt},
        {"0", 0, 0},
        {"255", 255, 255},
        {"256", 256, std::nullopt},
        {"2147483647", 2147483647, std::nullopt},
        {"-2147483648", -2147483647 - 1, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt},
        {"12.5", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // No row expects -99, so a parser that returns true without storing anything fails the
        // comparison below.
        std::int32_t value = -99;
        EXPECT_EQ(ParseInt32Text(c.text, value), c.int32.has_value()) << c.text;
        if (c.int32) {
            EXPECT_EQ(value, *c.int32) << c.text;
        }
        std::uint8_t byte = 0;
        EXPECT_EQ(ParseByteText(c.text, byte), c.byte.has_value()) << c.text;
        if (c.byte) {
            EXPECT_EQ(byte, *c.byte) << c.text;
        }
    }
    // The 64-bit edges: the lowest value is accepted, and one more than the highest,
    // 9223372036854775807, is refused.
    std::int64_t big = 0;
    EXPECT_TRUE(ParseInt64Text("-9223372036854775808", big));
    EXPECT_EQ(big, INT64_MIN);
    EXPECT_FALSE(ParseInt64Text("9223372036854775808", big));
}

TEST(FieldConvert, FloatTextsConvertStrictly) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"1.5", 1.5f},          {"12", 12.0f},
        {"-0.25", -0.25f},      {"+3", 3.0f},
        {" 0.15 ", 0.15f},      {".5", 0.5f},
        {"1e2", 100.0f},        {"1.5E-1", 0.15f},
        {"", std::nullopt},     {"abc", std::nullopt},
        {"inf", std::nullopt},  {"nan", std::nullopt},
        {"1,5", std::nullopt},  {"1.5.2", std::nullopt},
        {"0x10", std::nullopt}, {"1e999", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) {
        float value = -99;
        EXPECT_EQ(ParseFloatText(c.text, value), c.value.has_value()) << c.text;
        if (c.value) {
            // Exact equality on purpose: "1.5E-1" has to give the same float as the literal 0.15f,
            // not a neighbour of it.
            EXPECT_EQ(value, *c.value) << c.text;
        }
    }
}

TEST(FieldConvert, FloatTextIsShortestAndReadsBack) {
    for (float value : {0.15f, 12.0f, -3.75f, 1e-7f, 123456.789f}) {
        float back = 0;
        ASSERT_TRUE(ParseFloatText(FloatText(value), back)) << FloatText(value);
        EXPECT_EQ(back, value);
    }
    // 0.15f is really about 0.150000006, but the text stops at "0.15" because those digits already
    // read back to the same float. A whole value gets no ".0".
    EXPECT_EQ(FloatText(0.15f), "0.15");
    EXPECT_EQ(FloatText(12.0f), "12");
}

}  // namespace
}  // namespace volix
