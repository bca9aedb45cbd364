// Conversions between host arrays and native keys and values.
#include "typed_map/conversions.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_arrays.h"

namespace {

using namespace typed_map_test;
using zeb::fromVqArray;
using zeb::keyFromVqArray;
using zeb::toVqArray;

// These special values feed the saturation, NaN-to-zero and refusal rows below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Above 2^52 doubles are spaced 1 apart, so 2^52 + 1 is exact and 2^52 - 0.5 is the largest value
// carrying a half that can still be rounded.
constexpr double kTwoPow52 = 4503599627370496.0;
// 2^63 is exactly representable and lies one above the int64 maximum, so it marks where int64
// saturation starts.
constexpr double kTwoPow63 = 9223372036854775808.0;
// 2^64 lies one above the uint64 maximum, so it is the first double that uint64 must clamp.
constexpr double kTwoPow64 = 18446744073709551616.0;
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

using ConversionTest = LeakCheckedTest;

// One double input and what each of the six narrow integer types makes of it.
struct SmallIntegerRow {
  // Every expected value is held as int64_t so that both the uint32 maximum 4294967295 and the
  // int32 minimum fit one column type.
  double input;
  std::int64_t i8, u8, i16, u16, i32, u32;
};

TEST_F(ConversionTest, NarrowIntegersRoundHalfAwayFromZeroAndSaturate) {
  // The columns follow the struct order. For example 255.6 rounds to 256, which clamps to 127 for
  // int8 and 255 for uint8 but fits the four wider types. -2.5 becomes -3 in signed types and
  // clamps to 0 in unsigned ones.
  const SmallIntegerRow rows[] = {
      {2.5, 3, 3, 3, 3, 3, 3},
      {-2.5, -3, 0, -3, 0, -3, 0},
      {0.5, 1, 1, 1, 1, 1, 1},
      {1.4999, 1, 1, 1, 1, 1, 1},
      // The sum with 0.5 rounds up to 1.0 in double precision.
      {0.49999999999999994, 1, 1, 1, 1, 1, 1},
      {-0.49999999999999994, -1, 0, -1, 0, -1, 0},
      {-0.4, 0, 0, 0, 0, 0, 0},
      {-0.0, 0, 0, 0, 0, 0, 0},
      {kNaN, 0, 0, 0, 0, 0, 0},
      {kInf, 127, 255, 32767, 65535, 2147483647, 4294967295},
      {-kInf, -128, 0, -32768, 0, -2147483648LL, 0},
      {255.4, 127, 255, 255, 255, 255, 255},
      {255.6, 127, 255, 256, 256, 256, 256},
      {300, 127, 255, 300, 300, 300, 300},
      {-200, -128, 0, -200, 0, -200, 0},
      {-5, -5, 0, -5, 0, -5, 0},
      {40000, 127, 255, 32767, 40000, 40000, 40000},
      {1e5, 127, 255, 32767, 65535, 100000, 100000},
      {2147483647.4, 127, 255, 32767, 65535, 2147483647, 2147483647},
      {2147483647.6, 127, 255, 32767, 65535, 2147483647, 2147483648LL},
      {-2147483647.6, -128, 0, -32768, 0, -2147483648LL, 0},
      {-2147483648.4, -128, 0, -32768, 0, -2147483648LL, 0},
      {4294967295.4, 127, 255, 32767, 65535, 2147483647, 4294967295},
      {4294967295.6, 127, 255, 32767, 65535, 2147483647, 4294967295},
      {5e9, 127, 255, 32767, 65535, 2147483647, 4294967295},
  };
  for (const SmallIntegerRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "input " << row.input);
    Owned a = doubleScalar(row.input);
    // EXPECT_EQ promotes the narrow result to compare with the int64 column, so a clamped or
    // wrapped value would show as a mismatch.
    EXPECT_EQ(fromVqArray<std::int8_t>("value", a.get()), row.i8);
    EXPECT_EQ(fromVqArray<std::uint8_t>("value", a.get()), row.u8);
    EXPECT_EQ(fromVqArray<std::int16_t>("value", a.get()), row.i16);
    EXPECT_EQ(fromVqArray<std::uint16_t>("value", a.get()), row.u16);
    EXPECT_EQ(fromVqArray<std::int32_t>("value", a.get()), row.i32);
    EXPECT_EQ(fromVqArray<std::uint32_t>("value", a.get()), row.u32);
  }
}

// An input array of some class and what the narrow integer types make of it
// (the same for all six).
TEST_F(ConversionTest, NarrowIntegersReadOtherClassesThroughTheirValue) {
  // make is a factory so each row builds a fresh array inside the leak-checked test. expected is
  // shared by all six integer types because every row's value fits all of them.
  struct Row {
    const char* what;
    std::function<Owned()> make;
    std::int64_t expected;
  };
  // The single row shows that a float input goes through the same half-away rounding, with 2.5
  // becoming 3.
  const Row rows[] = {
      {"logical true", [] { return logicalScalar(true); }, 1},
      {"logical false", [] { return logicalScalar(false); }, 0},
      {"int8 5", [] { return scalarOf<std::int8_t>(vqINT8_CLASS, 5); }, 5},
      {"single 2.5", [] { return singleScalar(2.5f); }, 3},
      {"uint16 100", [] { return scalarOf<std::uint16_t>(vqUINT16_CLASS, 100); }, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Owned a = row.make();
    EXPECT_EQ(fromVqArray<std::int8_t>("value", a.get()), row.expected);
    EXPECT_EQ(fromVqArray<std::uint8_t>("value", a.get()), row.expected);
    EXPECT_EQ(fromVqArray<std::int16_t>("value", a.get()), row.expected);
    EXPECT_EQ(fromVqArray<std::uint16_t>("value", a.get()), row.expected);
    EXPECT_EQ(fromVqArray<std::int32_t>("value", a.get()), row.expected);
    EXPECT_EQ(fromVqArray<std::uint32_t>("value", a.get()), row.expected);
  }
  // A 64-bit integer array beyond 2^53 goes through its double value.
  Owned big = int64Scalar((std::int64_t{1} << 53) + 1);
  // Whatever the double step makes of 2^53 + 1, the result is far above the int32 range, so it
  // clamps to 2147483647.
  EXPECT_EQ(fromVqArray<std::int32_t>("key", big.get()), 2147483647);
}

struct Int64Row {
  const char* what;
  std::function<Owned()> make;
  std::int64_t expected;
};

// Integer-class inputs are copied exactly, so 2^53 + 1 survives even though no double can hold it.
// For a double such as 2^52 + 1, adding 0.5 first would give 2^52 + 1.5, which rounds to 2^52 + 2,
// so the expected 4503599627370497 rules out rounding by adding a half. 2^52 - 0.5 still rounds
// away from zero to 2^52.
TEST_F(ConversionTest, Int64ReadsIntegerArraysExactlyAndDoublesWithoutAddedHalves) {
  // uint64 max has no int64 counterpart and clamps to the int64 maximum. A double of 2^63 clamps
  // the same way, while -2^63 is the int64 minimum exactly.
  const Int64Row rows[] = {
      {"int64 2^53+1", [] { return int64Scalar((std::int64_t{1} << 53) + 1); },
       (std::int64_t{1} << 53) + 1},
      {"int64 min", [] { return int64Scalar(kI64Min); }, kI64Min},
      {"uint64 max", [] { return uint64Scalar(kU64Max); }, kI64Max},
      {"uint64 2^63-1", [] { return uint64Scalar(static_cast<std::uint64_t>(kI64Max)); }, kI64Max},
      {"uint64 2^53+1", [] { return uint64Scalar((std::uint64_t{1} << 53) + 1); },
       (std::int64_t{1} << 53) + 1},
      {"double 2^52+1", [] { return doubleScalar(kTwoPow52 + 1); }, 4503599627370497LL},
      {"double 2^52-0.5", [] { return doubleScalar(kTwoPow52 - 0.5); }, 4503599627370496LL},
      {"double -(2^52-0.5)", [] { return doubleScalar(-(kTwoPow52 - 0.5)); }, -4503599627370496LL},
      {"double -2^52-1", [] { return doubleScalar(-kTwoPow52 - 1); }, -4503599627370497LL},
      {"double 2^63", [] { return doubleScalar(kTwoPow63); }, kI64Max},
      {"double -2^63", [] { return doubleScalar(-kTwoPow63); }, kI64Min},
      {"double 1e19", [] { return doubleScalar(1e19); }, kI64Max},
      {"double -1e300", [] { return doubleScalar(-1e300); }, kI64Min},
      {"double inf", [] { return doubleScalar(kInf); }, kI64Max},
      {"double -inf", [] { return doubleScalar(-kInf); }, kI64Min},
      {"double 2.5", [] { return doubleScalar(2.5); }, 3},
      {"double -2.5", [] { return doubleScalar(-2.5); }, -3},
      {"double 0.49999999999999994", [] { return doubleScalar(0.49999999999999994); }, 1},
      {"double NaN", [] { return doubleScalar(kNaN); }, 0},
      {"logical true", [] { return logicalScalar(true); }, 1},
      {"single 2^40", [] { return singleScalar(1099511627776.0f); }, 1099511627776LL},
  };
  for (const Int64Row& row : rows) {
    SCOPED_TRACE(row.what);
    Owned a = row.make();
    EXPECT_EQ(fromVqArray<std::int64_t>("value", a.get()), row.expected);
  }
}

struct UInt64Row {
  const char* what;
  std::function<Owned()> make;
  std::uint64_t expected;
};

// Negative int64 and negative doubles, including -0 and tiny values such as -1e-300, clamp to 0.
// 2^63 and 1e19 are exact doubles inside the uint64 range and come through unchanged. 2^64 and
// anything above clamp to the maximum.
TEST_F(ConversionTest, UInt64ReadsIntegerArraysExactlyAndSaturatesDoubles) {
  const UInt64Row rows[] = {
      {"uint64 max", [] { return uint64Scalar(kU64Max); }, kU64Max},
      {"uint64 2^53+1", [] { return uint64Scalar((std::uint64_t{1} << 53) + 1); },
       (std::uint64_t{1} << 53) + 1},
      {"int64 -1", [] { return int64Scalar(-1); }, 0},
      {"int64 max", [] { return int64Scalar(kI64Max); }, static_cast<std::uint64_t>(kI64Max)},
      {"double 1e19", [] { return doubleScalar(1e19); }, 10000000000000000000ULL},
      {"double 2^63", [] { return doubleScalar(kTwoPow63); }, 9223372036854775808ULL},
      {"double 2^64", [] { return doubleScalar(kTwoPow64); }, kU64Max},
      {"double 1e20", [] { return doubleScalar(1e20); }, kU64Max},
      {"double inf", [] { return doubleScalar(kInf); }, kU64Max},
      {"double 2^52+1", [] { return doubleScalar(kTwoPow52 + 1); }, 4503599627370497ULL},
      {"double -1e-300", [] { return doubleScalar(-1e-300); }, 0},
      {"double -0", [] { return doubleScalar(-0.0); }, 0},
      {"double -5", [] { return doubleScalar(-5); }, 0},
      {"double -inf", [] { return doubleScalar(-kInf); }, 0},
      {"double 2.5", [] { return doubleScalar(2.5); }, 3},
      {"double 0.49999999999999994", [] { return doubleScalar(0.49999999999999994); }, 1},
      {"double NaN", [] { return doubleScalar(kNaN); }, 0},
      {"logical false", [] { return logicalScalar(false); }, 0},
  };
  for (const UInt64Row& row : rows) {
    SCOPED_TRACE(row.what);
    Owned a = row.make();
    EXPECT_EQ(fromVqArray<std::uint64_t>("value", a.get()), row.expected);
  }
}

struct FloatingRow {
  const char* what;
  std::function<Owned()> make;
  double expected;  // NaN: expect NaN; the sign of a zero is compared too
};

// NaN never equals itself, so it is checked with isnan instead. A zero's sign is compared
// separately because 0.0 == -0.0.
void expectSameFloating(double actual, double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
    return;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual;
}

// Doubles keep -0, NaN and both infinities unchanged. A single input widens to the float nearest
// 0.1, not to the double 0.1.
TEST_F(ConversionTest, DoubleValuesAreStoredUnchanged) {
  const FloatingRow rows[] = {
      {"1.5", [] { return doubleScalar(1.5); }, 1.5},
      {"-0", [] { return doubleScalar(-0.0); }, -0.0},
      {"NaN", [] { return doubleScalar(kNaN); }, kNaN},
      {"inf", [] { return doubleScalar(kInf); }, kInf},
      {"-inf", [] { return doubleScalar(-kInf); }, -kInf},
      {"logical true", [] { return logicalScalar(true); }, 1.0},
      {"logical false", [] { return logicalScalar(false); }, 0.0},
      {"int8 5", [] { return scalarOf<std::int8_t>(vqINT8_CLASS, 5); }, 5.0},
      {"single 0.1", [] { return singleScalar(0.1f); }, static_cast<double>(0.1f)},
  };
  for (const FloatingRow& row : rows) {
    SCOPED_TRACE(row.what);
    Owned a = row.make();
    expectSameFloating(fromVqArray<double>("value", a.get()), row.expected);
  }
}

// Worked case: 2^24 + 1 = 16777217 lies halfway between the floats 16777216 and 16777218 and
// rounds to the even one, 16777216. Values past the threshold become infinities of their sign, and
// ±1e-50 underflow to a zero that keeps its sign.
TEST_F(ConversionTest, SingleValuesAreNarrowedToTheNearestFloat) {
  // 2^128 - 2^103: the smallest magnitude that rounds to a float infinity.
  const double overflow = 340282356779733661637539395458142568448.0;
  // The double just below the threshold must narrow to the largest finite float, not to infinity.
  const double fmax = std::numeric_limits<float>::max();
  const FloatingRow rows[] = {
      {"0.1", [] { return doubleScalar(0.1); }, static_cast<double>(0.1f)},
      {"1e300", [] { return doubleScalar(1e300); }, kInf},
      {"-1e300", [] { return doubleScalar(-1e300); }, -kInf},
      {"1e39", [] { return doubleScalar(1e39); }, kInf},
      {"overflow threshold", [=] { return doubleScalar(overflow); }, kInf},
      {"below overflow threshold", [=] { return doubleScalar(std::nextafter(overflow, 0.0)); },
       fmax},
      {"-1e-50", [] { return doubleScalar(-1e-50); }, -0.0},
      {"1e-50", [] { return doubleScalar(1e-50); }, 0.0},
      {"2^24+1", [] { return doubleScalar(16777217.0); }, 16777216.0},
      {"NaN", [] { return doubleScalar(kNaN); }, kNaN},
      {"logical true", [] { return logicalScalar(true); }, 1.0},
      {"single 0.1", [] { return singleScalar(0.1f); }, static_cast<double>(0.1f)},
  };
  for (const FloatingRow& row : rows) {
    SCOPED_TRACE(row.what);
    Owned a = row.make();
    expectSameFloating(fromVqArray<float>("value", a.get()), row.expected);
  }
}

// -0 counts as zero and is false, while infinity and uint64 max are nonzero and are true.
TEST_F(ConversionTest, LogicalValuesAreTrueForEveryNonzeroInteger) {
  struct Row {
    const char* what;
    std::function<Owned()> make;
    bool expected;
  };
  const Row rows[] = {
      {"1", [] { return doubleScalar(1); }, true},
      {"0", [] { return doubleScalar(0); }, false},
      {"-0", [] { return doubleScalar(-0.0); }, false},
      {"-3", [] { return doubleScalar(-3); }, true},
      {"1e12", [] { return doubleScalar(1e12); }, true},
      {"inf", [] { return doubleScalar(kInf); }, true},
      {"logical true", [] { return logicalScalar(true); }, true},
      {"logical false", [] { return logicalScalar(false); }, false},
      {"int8 0", [] { return scalarOf<std::int8_t>(vqINT8_CLASS, 0); }, false},
      {"uint64 max", [] { return uint64Scalar(kU64Max); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Owned a = row.make();
    EXPECT_EQ(fromVqArray<bool>("value", a.get()), row.expected);
  }
}

// Each of the 8 inputs is tried with each of the 13 rules, 104 refusals in all. A null pointer, a
// complex value with a zero imaginary part, and any non-scalar shape are all refused alike.
TEST_F(ConversionTest, NumberRulesRefuseAnythingButARealNumericOrLogicalScalar) {
  struct Input {
    const char* what;
    std::function<Owned()> make;
  };
  const Input inputs[] = {
      {"null", [] { return Owned(); }},
      {"char 'a'", [] { return charRow(u"a"); }},
      {"1x1 struct", [] { return structScalar(); }},
      {"1x1 cell", [] { return cellScalar(); }},
      {"0x0 double", [] { return doubleMatrix(0, 0); }},
      {"1x2 double", [] { return doubleMatrix(1, 2); }},
      {"complex with zero imaginary part", [] { return complexScalar(1, 0); }},
      {"handle object", [] { return handleObject("handle"); }},
  };
  // The same label "lbl" is given to each rule and to expectHostError, so every refusal is checked
  // against the label the caller supplied.
  const std::vector<std::pair<const char*, std::function<void(const vqArray*)>>> rules = {
      {"double", [](const vqArray* a) { fromVqArray<double>("lbl", a); }},
      {"double key", [](const vqArray* a) { keyFromVqArray<double>("lbl", a); }},
      {"single", [](const vqArray* a) { fromVqArray<float>("lbl", a); }},
      {"single key", [](const vqArray* a) { keyFromVqArray<float>("lbl", a); }},
      {"logical", [](const vqArray* a) { fromVqArray<bool>("lbl", a); }},
      {"int8", [](const vqArray* a) { fromVqArray<std::int8_t>("lbl", a); }},
      {"uint8", [](const vqArray* a) { fromVqArray<std::uint8_t>("lbl", a); }},
      {"int16", [](const vqArray* a) { fromVqArray<std::int16_t>("lbl", a); }},
      {"uint16", [](const vqArray* a) { fromVqArray<std::uint16_t>("lbl", a); }},
      {"int32", [](const vqArray* a) { fromVqArray<std::int32_t>("lbl", a); }},
      {"uint32", [](const vqArray* a) { fromVqArray<std::uint32_t>("lbl", a); }},
      {"int64", [](const vqArray* a) { fromVqArray<std::int64_t>("lbl", a); }},
      {"uint64", [](const vqArray* a) { fromVqArray<std::uint64_t>("lbl", a); }},
  };
  for (const Input& input : inputs) {
    Owned a = input.make();
    for (const auto& rule : rules) {
      SCOPED_TRACE(testing::Message() << input.what << " as " << rule.first);
      expectHostError([&] { rule.second(a.get()); }, "TYPE_MISMATCH", "lbl");
    }
  }
}

// Only NaN is refused as a floating key. Infinities are kept, and 1e39 as a float key becomes +inf
// just as it does as a value.
TEST_F(ConversionTest, FloatingKeysRefuseNaNButAcceptInfinities) {
  Owned nan = doubleScalar(kNaN);
  expectHostError([&] { keyFromVqArray<double>("key", nan.get()); }, "TYPE_MISMATCH", "key");
  expectHostError([&] { keyFromVqArray<float>("key", nan.get()); }, "TYPE_MISMATCH", "key");

  Owned inf = doubleScalar(-kInf);
  EXPECT_EQ(keyFromVqArray<double>("key", inf.get()), -kInf);
  Owned huge = doubleScalar(1e39);
  EXPECT_EQ(keyFromVqArray<float>("key", huge.get()), std::numeric_limits<float>::infinity());
}

TEST_F(ConversionTest, TextIsTheRawCharacterDataInColumnOrder) {
  Owned ab = charRow(u"ab");
  // Each 16-bit character becomes two bytes, low byte first in this literal, so "ab" gives the
  // four bytes a, 0, b, 0.
  EXPECT_EQ(fromVqArray<std::string>("key", ab.get()), std::string("a\0b\0", 4));

  // 2x2 holding 'a' 'b' in its first row and 'c' 'd' in its second.
  Owned square = charArray(2, 2, u"acbd");
  // charArray fills in column order, so the text follows the data order "acbd", not the row order
  // "abcd".
  const std::string squareText = fromVqArray<std::string>("key", square.get());
  EXPECT_EQ(squareText, std::string("a\0c\0b\0d\0", 8));

  // Only the data order counts, so a 3x1 column and a 1x3 row of the same characters give the same
  // text.
  Owned column = charArray(3, 1, u"xyz");
  Owned row = charRow(u"xyz");
  EXPECT_EQ(fromVqArray<std::string>("key", column.get()),
            fromVqArray<std::string>("key", row.get()));

  // Empty arrays of either shape, 0x0 or 1x0, give empty text.
  Owned empty = charArray(0, 0, u"");
  EXPECT_EQ(fromVqArray<std::string>("key", empty.get()), "");
  Owned emptyRow = charArray(1, 0, u"");
  EXPECT_EQ(fromVqArray<std::string>("key", emptyRow.get()), "");

  // The four units include a zero unit, and the byte count of 8 shows that an embedded zero does
  // not end the text.
  const std::u16string wide = u"\u4e2d\u00e9\u0000z";
  Owned wideRow = charRow(wide);
  const std::string wideText = fromVqArray<std::string>("key", wideRow.get());
  // The assert stops the test before memcmp could read past a shorter result.
  ASSERT_EQ(wideText.size(), wide.size() * 2);
  EXPECT_EQ(std::memcmp(wideText.data(), wide.data(), wideText.size()), 0);
}

// Even the double 97 is refused, so no numeric value is read as a character code.
TEST_F(ConversionTest, TextRuleRefusesEveryClassButChar) {
  const std::vector<std::pair<const char*, std::function<Owned()>>> inputs = {
      {"null", [] { return Owned(); }},
      {"double", [] { return doubleScalar(97); }},
      {"logical", [] { return logicalScalar(true); }},
      {"cell", [] { return cellScalar(); }},
      {"struct", [] { return structScalar(); }},
      {"empty double", [] { return doubleMatrix(0, 0); }},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.first);
    Owned a = input.second();
    expectHostError([&] { fromVqArray<std::string>("value", a.get()); }, "TYPE_MISMATCH",
                    "value");
  }
}

// toVqArray<T>(value) is a 1x1 real array of class cls holding value.
template <class T>
void expectScalarOutput(T value, vqClassID cls) {
  SCOPED_TRACE(testing::Message() << "class " << cls);
  Owned out(toVqArray<T>(value));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(vqGetClassID(out.get()), cls);
  EXPECT_EQ(vqGetM(out.get()), 1u);
  EXPECT_EQ(vqGetN(out.get()), 1u);
  EXPECT_FALSE(vqIsComplex(out.get()));
  // elementOf<T> reads the first element as T, so the type extremes, such as int8 -128 and uint64
  // max, must come back exactly.
  EXPECT_EQ(elementOf<T>(out.get()), value);
}

TEST_F(ConversionTest, NumbersGoOutAsOneByOneArraysOfTheirOwnClass) {
  expectScalarOutput<double>(-1.5, vqDOUBLE_CLASS);
  expectScalarOutput<float>(0.1f, vqSINGLE_CLASS);
  expectScalarOutput<std::int8_t>(-128, vqINT8_CLASS);
  expectScalarOutput<std::uint8_t>(255, vqUINT8_CLASS);
  expectScalarOutput<std::int16_t>(-32768, vqINT16_CLASS);
  expectScalarOutput<std::uint16_t>(65535, vqUINT16_CLASS);
  expectScalarOutput<std::int32_t>(std::numeric_limits<std::int32_t>::min(), vqINT32_CLASS);
  expectScalarOutput<std::uint32_t>(4294967295u, vqUINT32_CLASS);
  expectScalarOutput<std::int64_t>(kI64Min, vqINT64_CLASS);
  expectScalarOutput<std::uint64_t>(kU64Max, vqUINT64_CLASS);

  for (bool value : {true, false}) {
    Owned out(toVqArray<bool>(value));
    EXPECT_EQ(vqGetClassID(out.get()), vqLOGICAL_CLASS);
    EXPECT_EQ(vqGetNumberOfElements(out.get()), 1u);
    // A logical output stores one byte, read here as 1 for true and 0 for false.
    EXPECT_EQ(elementOf<std::uint8_t>(out.get()), value ? 1 : 0);
  }
}

TEST_F(ConversionTest, TextGoesOutAsOneCharRow) {
  Owned square = charArray(2, 2, u"acbd");
  // The 2x2 array reads in as "acbd" and goes out as a 1x4 row in that same order, so its shape is
  // not restored.
  Owned out(toVqArray<std::string>(fromVqArray<std::string>("value", square.get())));
  EXPECT_EQ(vqGetClassID(out.get()), vqCHAR_CLASS);
  EXPECT_EQ(vqGetNumberOfDimensions(out.get()), 2u);
  EXPECT_EQ(vqGetM(out.get()), 1u);
  EXPECT_EQ(vqGetN(out.get()), 4u);
  EXPECT_EQ(charsOf(out.get()), u"acbd");

  // Empty text goes out as a 1x0 char row rather than 0x0.
  Owned empty(toVqArray<std::string>(std::string()));
  EXPECT_EQ(vqGetClassID(empty.get()), vqCHAR_CLASS);
  EXPECT_EQ(vqGetM(empty.get()), 1u);
  EXPECT_EQ(vqGetN(empty.get()), 0u);
}

TEST_F(ConversionTest, HandleObjectsAreClassObjectsWhoseSubclassIsExactlyHandle) {
  // Only the exact, case-sensitive subclass name "handle" counts. Other case, extra or missing
  // letters, an empty name and no subclass at all are not handle objects.
  const std::pair<const char*, bool> subclasses[] = {
      {"handle", true}, {"Handle", false}, {"handlex", false},
      {"handl", false}, {"", false},       {nullptr, false},
  };
  for (const auto& subclass : subclasses) {
    SCOPED_TRACE(subclass.first != nullptr ? subclass.first : "(none)");
    Owned object = handleObject(subclass.first);
    EXPECT_EQ(zeb::isHandleObject(object.get()), subclass.second);
  }
  Owned number = doubleScalar(1);
  EXPECT_FALSE(zeb::isHandleObject(number.get()));
  // An object from vqCreateObject is not a handle object either, just like the plain number above.
  Owned timeseries(vqCreateObject("timeseries"));
  EXPECT_FALSE(zeb::isHandleObject(timeseries.get()));
}

// Three kinds are retained and released. A handle gets a new array with no conversion either way.
// Another class object, here "handles", is converted once when retained and once back when
// released. A matrix kept by retainValue can be read out as an independent copy.
TEST_F(ConversionTest, RetainedArraysAreNewAndReleasedByTheirKind) {
  const long internalBefore = hostsim::internalConversions();
  const long externalBefore = hostsim::externalConversions();

  Owned handle = handleObject("handle");
  // retainValue always returns a new array distinct from its input, which the caller must later
  // pass to releaseValue.
  vqArray* keptHandle = zeb::retainValue(handle.get());
  EXPECT_NE(keptHandle, handle.get());
  EXPECT_EQ(vqGetClassID(keptHandle), vqKESH_OBJECT_CLASS);
  zeb::releaseValue(keptHandle);
  EXPECT_FALSE(hostsim::isLiveArray(keptHandle));
  EXPECT_EQ(hostsim::internalConversions(), internalBefore);
  EXPECT_EQ(hostsim::externalConversions(), externalBefore);

  Owned other = handleObject("handles");
  vqArray* keptOther = zeb::retainValue(other.get());
  EXPECT_NE(keptOther, other.get());
  EXPECT_EQ(hostsim::internalConversions(), internalBefore + 1);
  zeb::releaseValue(keptOther);
  EXPECT_FALSE(hostsim::isLiveArray(keptOther));
  EXPECT_EQ(hostsim::externalConversions(), externalBefore + 1);

  Owned stored = doubleMatrix(2, 3);
  vqArray* kept = zeb::retainValue(stored.get());
  // toVqArray<vqArray*> returns a new array owned by the caller, not the kept one, so releasing
  // the kept array must leave this copy live.
  Owned copy(toVqArray<vqArray*>(kept));
  EXPECT_NE(copy.get(), kept);
  EXPECT_EQ(vqGetM(copy.get()), 2u);
  EXPECT_EQ(vqGetN(copy.get()), 3u);
  zeb::releaseValue(kept);
  EXPECT_TRUE(hostsim::isLiveArray(copy.get()));
}

}  // namespace
