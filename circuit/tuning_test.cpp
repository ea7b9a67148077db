// Tests of the tuning steps through the standard series.
#include "circuit/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "circuit/entry.h"
#include "console/input.h"
#include "console/output.h"

namespace {

// Copies a table into a vector so that whole series can be compared in one EXPECT_EQ. For Fine,
// series_members gives a null pointer with count 0, and the result is an empty vector.
std::vector<int> members(int series) {
  int count = 0;
  const int* m = series_members(series, &count);
  return std::vector<int>(m, m + count);
}

// The geometric series 10^(i/n) rounded to `digits` significant digits, as three-digit numbers.
std::vector<int> geometric(int n, int digits) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) {
    // Two digits are rounded as 10..99 and then multiplied by 10, so both kinds of series come out
    // as three-digit numbers like the tables. For n = 24 and i = 10, 10^(10/24) is 2.610, which
    // rounds to 26 and is returned as 260; E24 has 270 there.
    double scale = digits == 2 ? 10 : 100;
    out.push_back(
        static_cast<int>(std::floor(scale * std::pow(10.0, i / static_cast<double>(n)) + 0.5)) *
        (digits == 2 ? 10 : 1));
  }
  return out;
}

// The number the reader makes of a typed text.
double typed(const std::string& text) {
  // The range is wide enough that only the text decides whether reading succeeds. A failed reading
  // leaves v at NAN, which equals nothing, so a comparison made with it fails too. The check is an
  // EXPECT because ASSERT macros need a function returning void.
  TuneField any{0, "", -1e300, 1e300, "bad"};
  double v = NAN;
  EXPECT_EQ(tune_typed(any, text, &v), "") << text;
  return v;
}

// EXPECT_LT reports a slot the type does not have but does not stop, so the slot must stay below
// TUNE_FIELDS_MAX for the read that follows. A slot past the count returns a default field with
// the range 0 to 0.
TuneField field_of(int type, int slot) {
  TuneField fields[TUNE_FIELDS_MAX];
  int count = tune_fields(type, fields);
  EXPECT_LT(slot, count);
  return fields[slot];
}

}  // namespace

TEST(TuneSeries, TablesAreTheStandardSeries) {
  EXPECT_EQ(members(SERIES_E6), (std::vector<int>{100, 150, 220, 330, 470, 680}));
  EXPECT_EQ(members(SERIES_E12),
            (std::vector<int>{100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820}));
  // Each series is every other member of the next finer one.
  const int pairs[][2] = {{SERIES_E6, SERIES_E12},
                          {SERIES_E12, SERIES_E24},
                          {SERIES_E48, SERIES_E96},
                          {SERIES_E96, SERIES_E192}};
  // E24 and E48 are not a pair: the step from two digits to three breaks the rule. E24's eleventh
  // member is 270, while E48 has 261 at twice that index.
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    std::vector<int> coarse = members(pair[0]), fine = members(pair[1]);
    // The sizes must agree before the loop, which reads fine at 2 * i. For example, E6's 220 at
    // index 2 is E12's member at index 4.
    ASSERT_EQ(fine.size(), 2 * coarse.size());
    for (size_t i = 0; i < coarse.size(); ++i) EXPECT_EQ(coarse[i], fine[2 * i]);
  }
  // E24 lies off its geometric series at eight members, rounded by hand long ago.
  std::vector<int> e24 = members(SERIES_E24), g24 = geometric(24, 2);
  ASSERT_EQ(e24.size(), 24u);
  std::vector<int> off;
  // Collects the table's own values, not the computed ones, so the list below names members as
  // they are sold: 820 stands for the place where the formula gives 830.
  for (size_t i = 0; i < e24.size(); ++i)
    if (e24[i] != g24[i]) off.push_back(e24[i]);
  EXPECT_EQ(off, (std::vector<int>{270, 300, 330, 360, 390, 430, 470, 820}));
  // The three-digit series follow it, but for E192's 920 (919 by the formula).
  const int three[][2] = {{SERIES_E48, 48}, {SERIES_E96, 96}, {SERIES_E192, 192}};
  for (const auto& s : three) {
    SCOPED_TRACE(s[1]);
    std::vector<int> e = members(s[0]), g = geometric(s[1], 3);
    ASSERT_EQ(e.size(), static_cast<size_t>(s[1]));
    for (size_t i = 0; i < e.size(); ++i) {
      // Index 185 is 10^(185/192) = 9.1947, which rounds to 919. Both numbers are pinned, so a
      // change to the table or to the rounding shows here.
      if (s[0] == SERIES_E192 && i == 185) {
        EXPECT_EQ(e[i], 920);
        EXPECT_EQ(g[i], 919);
      } else {
        EXPECT_EQ(e[i], g[i]) << i;
      }
    }
  }
  // Starts at -1 so that the 0 checked below must have been written by the call.
  int count = -1;
  EXPECT_EQ(series_members(SERIES_FINE, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(TuneSeries, AValueIsTheDoubleOfItsTypedForm) {
  struct Case {
    int member, exponent;
    const char* text;
  };
  // The cases cover each way series_value builds its text. 470 in decade -12 becomes 4.70p; 330 in
  // decade 2 needs neither point nor letter; 510 in decade 13 belongs to group 12 and becomes
  // 51.0T; 120 in decade -19 falls below the letter a and is written 120e-21.
  const Case cases[] = {{470, -12, "4.7p"}, {470, -11, "47p"}, {470, -10, "470p"}, {100, -6, "1u"},
                        {220, -6, "2.2u"},  {975, 0, "9.75"},  {100, 7, "10M"},    {330, 2, "330"},
                        {100, -18, "1a"},   {510, 13, "51T"},  {120, -19, "0.12a"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // The comparison is exact, to the last bit. It holds because series_value sends its text
    // through the same number reader; multiplying by a power of ten could differ in the last bits.
    EXPECT_EQ(series_value(k.member, k.exponent), typed(k.text));
  }
}

TEST(TuneSeries, StepsToTheNeighboursAndOnThroughTheDecades) {
  struct Case {
    int series;
    const char* from;
    bool up;
    const char* to;
  };
  // Besides plain neighbours, the cases cross decades and start between members. 99 has the
  // mantissa 990, above E24's last member 910, so up takes the first member of the next decade,
  // 100. 2.5k lies between 240 and 270 and goes to 2.7k or 2.4k.
  const Case cases[] = {
      {SERIES_E24, "8.2", true, "9.1"},     {SERIES_E24, "9.1", true, "10"},
      {SERIES_E24, "10", true, "11"},       {SERIES_E24, "11", false, "10"},
      {SERIES_E24, "10", false, "9.1"},     {SERIES_E24, "1", false, "910m"},
      {SERIES_E24, "4.7p", true, "5.1p"},   {SERIES_E24, "4.7p", false, "4.3p"},
      {SERIES_E24, "2.5k", true, "2.7k"},   {SERIES_E24, "2.5k", false, "2.4k"},
      {SERIES_E24, "99", true, "100"},      {SERIES_E24, "9.95", false, "9.1"},
      {SERIES_E6, "1n", true, "1.5n"},      {SERIES_E6, "680", true, "1k"},
      {SERIES_E6, "1k", false, "680"},      {SERIES_E12, "3.3u", true, "3.9u"},
      {SERIES_E12, "5u", false, "4.7u"},    {SERIES_E48, "953", true, "1k"},
      {SERIES_E96, "1", false, "976m"},     {SERIES_E96, "49.9", true, "51.1"},
      {SERIES_E192, "9.09", true, "9.2"},   {SERIES_E192, "9.2", true, "9.31"},
      {SERIES_E192, "9.88", true, "10"},    {SERIES_E192, "100m", false, "98.8m"},
      {SERIES_E192, "1.234", true, "1.24"}, {SERIES_E192, "1.234", false, "1.23"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.from) + (k.up ? " up" : " down"));
    EXPECT_EQ(series_step(k.series, typed(k.from), k.up), typed(k.to));
  }
  // A value a few bits off a member still counts as that member.
  double nearly = std::nextafter(typed("4.7p"), 0.0);
  // Upward is the direction that needs the tolerance: with an exact comparison, 4.7p itself could
  // count as the next member above, and the key would seem to do nothing.
  EXPECT_EQ(series_step(SERIES_E24, nearly, true), typed("5.1p"));
  EXPECT_EQ(series_step(SERIES_E24, nearly, false), typed("4.3p"));
}

TEST(TuneSeries, FineStepsAndDecades) {
  EXPECT_EQ(series_step(SERIES_FINE, 100.0, true), 100.0 * 1.01);
  EXPECT_EQ(series_step(SERIES_FINE, 100.0, false), 100.0 / 1.01);
  // A member goes through series_value, so the result is the exact double of 47p rather than a
  // product that may be a bit off.
  EXPECT_EQ(series_decade(SERIES_E24, typed("4.7p"), true), typed("47p"));
  EXPECT_EQ(series_decade(SERIES_E24, typed("470p"), false), typed("47p"));
  EXPECT_EQ(series_decade(SERIES_E24, 2.5, true), 25.0);  // not a member: times ten
  // Fine has no members to match, so the decade move falls through to plain division by ten.
  EXPECT_EQ(series_decade(SERIES_FINE, 2.5, false), 0.25);
  // Zero, negative, not given and infinite values do not step.
  for (double v : {0.0, -50.0, NOT_GIVEN, HUGE_VAL}) {
    SCOPED_TRACE(v);
    EXPECT_FALSE(tune_steppable(v));
    EXPECT_EQ(series_step(SERIES_E24, v, true), v);
    // A marker value: tune_move must leave *out untouched when it refuses.
    double out = 7;
    EXPECT_FALSE(tune_move(field_of(EL_RES, 0), SERIES_E24, TuneMove::UP, v, &out));
    EXPECT_EQ(out, 7);
  }
}

TEST(TuneFields, EachTypeHasItsValuesWithEntrysRanges) {
  struct Case {
    int type;
    std::vector<std::string> names;
  };
  // Three types share the names Z0, length and ref freq, and two of them stand here; the loop over
  // all types in the last test takes in the third.
  const Case cases[] = {
      {EL_RES, {"R"}},
      {EL_CAP, {"C", "Q", "Q freq"}},
      {EL_IND, {"L", "Q", "Q freq"}},
      {EL_GM, {"gm"}},
      {EL_LINE, {"Z0", "length", "ref freq"}},
      {EL_SSTUB, {"Z0", "length", "ref freq"}},
      {EL_XFRMR, {"L1", "L2", "k"}},
      {EL_XTAL, {"Cm", "Lm", "C0", "R"}},
      {EL_MXTAL, {"Cm", "Lm", "Cc", "C0", "R"}},
      {EL_TRANS, {"r_pi", "gm", "C_pi", "C_mu", "R"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    TuneField fields[TUNE_FIELDS_MAX];
    int count = tune_fields(k.type, fields);
    // Must stop the test on a mismatch, since the loop below indexes k.names by the count
    // tune_fields returned.
    ASSERT_EQ(count, static_cast<int>(k.names.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(fields[i].name, k.names[static_cast<size_t>(i)]);
      EXPECT_EQ(fields[i].slot, i);
      EntryValueRule rule{};
      ASSERT_TRUE(element_value_rule(k.type, i, &rule));
      EXPECT_EQ(fields[i].low, rule.low);
      EXPECT_EQ(fields[i].high, rule.high);
      EXPECT_STREQ(fields[i].message, rule.message);
    }
  }
  // A null array is acceptable here because a type outside 1..11 has no value slots, so the loop
  // that fills the array does not run.
  EXPECT_EQ(tune_fields(0, nullptr), 0);
  EXPECT_EQ(tune_fields(12, nullptr), 0);
  // The ranges are the ones entry refuses beyond.
  EXPECT_EQ(field_of(EL_CAP, 0).low, LIMIT_1E_14);
  EXPECT_EQ(field_of(EL_XFRMR, 2).high, LIMIT_0_999);
  EXPECT_STREQ(field_of(EL_XTAL, 3).message, "Illegal Resistance Value");
  EXPECT_EQ(field_of(EL_TRANS, 4).high, 1000);
  // A Q's frequency is offered only with its Q.
  Element cap{"C1", EL_CAP, {1, 0}, {10e-12, NOT_GIVEN, NOT_GIVEN}};
  EXPECT_FALSE(tune_field_offered(cap, field_of(EL_CAP, 2)));
  EXPECT_TRUE(tune_field_offered(cap, field_of(EL_CAP, 1)));
  // Giving the Q alone is enough: the frequency itself is still not given, yet its field is now
  // offered so that it can be typed.
  cap.values[1] = 200;
  EXPECT_TRUE(tune_field_offered(cap, field_of(EL_CAP, 2)));
}

TEST(TuneFields, AStepStopsAtTheRangeEntryAccepts) {
  struct Case {
    int type, slot, series;
    TuneMove move;
    const char* from;
    double to;  ///< NAN: no change
  };
  // The limit is applied before the check for a change. 2.2M a decade up is 22M, cut to 1e7, which
  // is still a move. 20M up is also cut to 1e7, but that is below the start, so the move is
  // refused.
  const Case cases[] = {
      {EL_RES, 0, SERIES_E24, TuneMove::UP, "9.1M", 1e7},
      {EL_RES, 0, SERIES_E24, TuneMove::UP, "10M", NAN},
      {EL_RES, 0, SERIES_E24, TuneMove::DECADE_UP, "2.2M", 1e7},
      {EL_RES, 0, SERIES_E24, TuneMove::DOWN, "11m", 0.01},
      {EL_RES, 0, SERIES_E24, TuneMove::DOWN, "10m", NAN},
      {EL_RES, 0, SERIES_E24, TuneMove::DECADE_DOWN, "50m", 0.01},
      {EL_RES, 0, SERIES_E24, TuneMove::UP, "20M", NAN},  // beyond the range: no step further out
      {EL_RES, 0, SERIES_E24, TuneMove::DOWN, "20M", 1.8e7},  // toward the range
      {EL_CAP, 0, SERIES_E24, TuneMove::DOWN, "11f", LIMIT_1E_14},
      {EL_CAP, 1, SERIES_E12, TuneMove::UP, "82k", 1e5},
      {EL_XFRMR, 2, SERIES_E24, TuneMove::UP, "0.91", LIMIT_0_999},
      {EL_XTAL, 3, SERIES_E24, TuneMove::UP, "9.1k", 9999.9},
      {EL_GM, 0, SERIES_E24, TuneMove::DOWN, "1.1u", LIMIT_1E_6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.from) + " slot " + std::to_string(k.slot));
    TuneField f = field_of(k.type, k.slot);
    double out = -1;
    bool moved = tune_move(f, k.series, k.move, typed(k.from), &out);
    // NAN equals nothing, itself included, so the no-change cases need isnan and not a comparison.
    if (std::isnan(k.to)) {
      EXPECT_FALSE(moved);
      EXPECT_EQ(out, -1);
    } else {
      EXPECT_TRUE(moved);
      EXPECT_EQ(out, k.to);
    }
  }
  // On the limit itself a step further does nothing.
  double at = -1;
  EXPECT_FALSE(tune_move(field_of(EL_XFRMR, 2), SERIES_FINE, TuneMove::UP, LIMIT_0_999, &at));
  EXPECT_EQ(at, -1);
  // A range from 0: C_mu steps toward it without reaching it.
  double out = 0;
  EXPECT_TRUE(tune_move(field_of(EL_TRANS, 3), SERIES_E24, TuneMove::DOWN, typed("1f"), &out));
  EXPECT_EQ(out, typed("910a"));
}

TEST(TuneFields, TypedValuesAreReadAsEntryReadsThem) {
  TuneField cap = field_of(EL_CAP, 0);
  double v = 0;
  EXPECT_EQ(tune_typed(cap, "4.7p", &v), "");
  EXPECT_EQ(v, typed("4.7p"));
  EXPECT_EQ(tune_typed(cap, "(2p+3p)", &v), "");
  // Summed from the two doubles the reader makes, since a sum of doubles need not equal the double
  // of 5p.
  EXPECT_EQ(v, typed("2p") + typed("3p"));
  struct Refusal {
    int type, slot;
    const char* text;
    const char* message;
  };
  // Text that is no number gets the same field message as a value out of range. Only a good number
  // followed by something more gives Illegal Format. Messages are compared letter for letter,
  // spelling included.
  const Refusal refusals[] = {
      {EL_CAP, 0, "2", "Illegal Capacitor Value"},
      {EL_CAP, 0, "1f", "Illegal Capacitor Value"},
      {EL_CAP, 0, "abc", "Illegal Capacitor Value"},
      {EL_CAP, 0, "4.7p 3", "Illegal Format"},
      {EL_CAP, 1, "0.5", "Illegal Q Value"},
      {EL_XFRMR, 2, "1", "Illegal Coupling Factor"},
      {EL_LINE, 2, "0.5", "Illegal Referance Frequency"},
      {EL_TRANS, 0, "2M", "Illegal r_pi"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.text);
    double kept = 42;
    EXPECT_EQ(tune_typed(field_of(r.type, r.slot), r.text, &kept), r.message);
    EXPECT_EQ(kept, 42);
  }
}

TEST(TuneFields, EveryFieldStepsToTheEndsOfItsRangeAndNoFurther) {
  for (int type = EL_RES; type <= EL_TRANS; ++type) {
    TuneField fields[TUNE_FIELDS_MAX];
    int count = tune_fields(type, fields);
    for (int i = 0; i < count; ++i) {
      const TuneField& f = fields[i];
      SCOPED_TRACE(std::to_string(type) + " " + f.name);
      // The geometric mean lies midway between the limits counted in decades: for a resistor, 0.01
      // to 1e7 gives about 316, five moves from either end. With a lower limit of 0 it would be 0,
      // which cannot step, so the start is taken from the upper limit.
      double start = f.low > 0 ? std::sqrt(f.low * f.high) : f.high / 1000;
      for (int series : {SERIES_E24, SERIES_FINE}) {
        double v = start;
        int steps = 0;
        // The step cap only keeps a faulty move from looping forever; normally the loop ends when
        // tune_move refuses at the limit.
        for (double next = 0; tune_move(f, series, TuneMove::DECADE_UP, v, &next) && steps < 100;
             ++steps)
          v = next;
        // Exact equality is right here, because the last move assigns f.high itself.
        EXPECT_EQ(v, f.high);
        double out = -1;
        EXPECT_FALSE(tune_move(f, series, TuneMove::UP, v, &out));
        v = start;
        steps = 0;
        // The cap is higher than on the way up because a range from 0 has no limit to stop on: the
        // value shrinks tenfold until doubles run out near 1e-323, after about three hundred
        // moves.
        for (double next = 0; tune_move(f, series, TuneMove::DECADE_DOWN, v, &next) && steps < 400;
             ++steps)
          v = next;
        // Shows that the loop ended by a refusal and not by the cap.
        EXPECT_LT(steps, 400);
        if (f.low > 0) {
          EXPECT_EQ(v, f.low);
        } else {
          EXPECT_TRUE(tune_steppable(v));  // toward 0, never onto it
        }
        // In a range from 0 even a Fine step is refused here: a value only a few times the
        // smallest double, divided by 1.01, rounds back to itself.
        EXPECT_FALSE(tune_move(f, series, TuneMove::DOWN, v, &out));
      }
    }
  }
}
