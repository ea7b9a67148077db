// Tests of the input and gain responses of one frequency point.
#include "analysis/responses.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine_circuits.h"
#include "tests/fixtures.h"

// The responses of a circuit at one frequency under the given selections.
static PointResult responses_of(Circuit c, int input, int gain, double f = 1e6) {
  // The circuit is a copy, so writing the selections here leaves the caller's circuit unchanged
  // and one circuit can serve several selections.
  c.inputResponse = input;
  c.gainResponse = gain;
  // Both calls must get the same f, since the responses are derived from the two-port solved at
  // that frequency.
  return compute_responses(engine_two_port(c, f), c, f);
}

static Circuit series_resistor() {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50)};
  return c;
}

TEST(Responses, InputSelectionsOfASeriesResistorBetweenFiftyOhmPorts) {
  struct Case {
    int input;
    double value;
  };
  // The port sees 50 + 50 = 100 ohm, so rho = (100 - 50) / (100 + 50) = 1/3, VSWR = (4/3) / (2/3)
  // = 2 and the mismatch factor is sqrt(1 - 1/9) = 0.943. The comparisons are exact, so even the
  // last-digit rounding of 1.9999999999999998 is pinned.
  const Case cases[] = {
      {1, 100},
      {2, 0.3333333333333333},
      {3, 0.3333333333333333},
      {4, 1.9999999999999998},
      {5, 0.9428090415820634},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.input);
    const PointResult r = responses_of(series_resistor(), k.input, 1);
    EXPECT_EQ(r.input.value, k.value);
    EXPECT_EQ(r.output.value, k.value);
    EXPECT_EQ(r.input.angle, 0.0);
    EXPECT_EQ(r.output.angle, 0.0);
    EXPECT_EQ(r.frequency, 1e6);
  }
}

TEST(Responses, GainSelectionsOfASeriesResistorBetweenFiftyOhmPorts) {
  struct Case {
    int gain;
    double value;
  };
  // With 1 A into port 1, V1 = 100 V and V2 = 50 V. That gives V2/V1 = 0.5, V2/I1 = 50 ohm, I2/I1
  // = 1 and I2/V1 = 0.01 S. Selection 1 counts the source resistance too: 2 * 50 / 150 = 2/3.
  const Case cases[] = {{1, 0.6666666666666666}, {2, 0.5}, {3, 50}, {4, 1}, {5, 0.01}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.gain);
    const PointResult r = responses_of(series_resistor(), 1, k.gain);
    EXPECT_EQ(r.gain.value, k.value);
    EXPECT_EQ(r.gain.angle, 0.0);
  }
}

TEST(Responses, MatchedPortHasNoReflection) {
  // 50 ohm to ground at each port, the ports unconnected: both see 50 ohm.
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 0, 50), res(2, 0, 50)};
  struct Case {
    int input;
    double value;
  };
  // With rho = 0 the VSWR is 1 / 1 and the mismatch factor sqrt(1 - 0), so both are exactly 1.
  const Case cases[] = {{2, 0}, {3, 0}, {4, 1}, {5, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.input);
    const PointResult r = responses_of(c, k.input, 1);
    EXPECT_EQ(r.input.value, k.value);
    EXPECT_EQ(r.input.angle, 0.0);
    EXPECT_EQ(r.output.value, k.value);
  }
}

TEST(Responses, VswrHasNoValueAboveTheLimitAtEachPortOnItsOwn) {
  // Source port 150 ohm against 50: rho 0.5, VSWR 3. Load port 9950 ohm: rho 0.99.
  Circuit c = ported_circuit(1, 50, 2, 50);
  // At the load port the VSWR would be 1.99 / 0.01 = 199, which is over the limit, while the
  // source port's 3 is under it. One port losing its value must not affect the other.
  c.elements = {res(1, 0, 150), res(2, 0, 9950)};
  const PointResult r = responses_of(c, 4, 1);
  EXPECT_EQ(r.input.value, 3.0);
  EXPECT_EQ(r.output.value, NOT_GIVEN);
  EXPECT_EQ(r.output.angle, 0.0);  // the reflection's angle stays
  // A value of NOT_GIVEN alone does not make a response undefined: here the reflection exists and
  // only its VSWR is withheld.
  EXPECT_FALSE(polar_undefined(r.output));
}

TEST(Responses, ActivePortReflectsMoreThanItReceives) {
  // -100 ohm against 50: rho = 3, angle 0.
  Circuit c = ported_circuit(1, 50, 2, 50);
  // rho = (-100 - 50) / (-100 + 50) = 3. Then 1 - rho^2 = -8 has no real root and (1 + 3) / (1 -
  // 3) is negative, so selections 5 and 4 have no value, while selection 3 still reports the 3.
  c.elements = {res(1, 0, -100), res(2, 0, 50)};
  const PointResult mm = responses_of(c, 5, 1);
  EXPECT_EQ(mm.input.value, NOT_GIVEN);
  EXPECT_EQ(mm.input.angle, 0.0);
  EXPECT_EQ(responses_of(c, 4, 1).input.value, NOT_GIVEN);
  EXPECT_EQ(responses_of(c, 3, 1).input.value, 3.0);
}

TEST(Responses, ReflectionMagnitudeOfOneHasNoMismatchLeft) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {cap(1, 0, 1e-9), res(2, 0, 50)};
  const PointResult r = responses_of(c, 5, 1);
  // The capacitor absorbs nothing, so |rho| is 1 up to rounding. An error near 1e-16 in 1 - rho^2
  // grows to about 1e-8 under the square root, hence the wide tolerance.
  EXPECT_NEAR(r.input.value, 0.0, 1e-7);
  EXPECT_GE(r.input.value, 0.0);
}

TEST(Responses, InfiniteSourceResistanceGivesNoTransducerGain) {
  Circuit c = series_resistor();
  // Zero conductance stands for infinite resistance. The transducer gain carries the factor
  // sqrt(g1 * g2), so it is a true 0 here and not an undefined value.
  c.source.conductance = 0;
  for (double f : {1e3, 1e6, 1e9}) {
    EXPECT_EQ(responses_of(c, 1, 1, f).gain.value, 0.0);
  }
}

TEST(Responses, QuantitiesWithoutAFiniteValueAreUndefined) {
  struct Case {
    const char* name;
    Circuit circuit;
    int input;
    int gain;
    bool input_undefined;
    bool gain_undefined;
    bool output_undefined;
  };
  Circuit infinite_load = series_resistor();
  infinite_load.load.conductance = 0;
  Circuit infinite_source = series_resistor();
  infinite_source.source.conductance = 0;
  Circuit isolated_load = ported_circuit(1, 50, 2, 50);
  isolated_load.elements = {res(1, 0, 50)};
  Circuit isolated_open = ported_circuit(1, 50, 2, 0);
  isolated_open.elements = {res(1, 0, 50)};
  // Input and gain selections are paired so that one case can mix defined and undefined results.
  // The voltage ratio (gain 2) does not involve the source, so it survives an infinite one, and a
  // load node touching no element still has a gain of 0.
  const Case cases[] = {
      // The open load also makes the input impedance infinite.
      {"current gain into an infinite load", infinite_load, 1, 4, true, true, false},
      // And the open source the output impedance.
      {"reflection against an infinite source", infinite_source, 2, 2, true, false, true},
      {"VSWR against an infinite load", infinite_load, 4, 2, true, false, true},
      {"load node touching no element", isolated_load, 1, 2, false, false, true},
      {"nor any load resistance", isolated_open, 1, 2, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const PointResult r = responses_of(k.circuit, k.input, k.gain);
    EXPECT_EQ(polar_undefined(r.input), k.input_undefined);
    EXPECT_EQ(polar_undefined(r.gain), k.gain_undefined);
    EXPECT_EQ(polar_undefined(r.output), k.output_undefined);
    // An undefined response must carry NOT_GIVEN as its value, and a defined one must be finite in
    // both parts, so no infinity or NaN gets through.
    for (const Polar& p : {r.input, r.gain, r.output}) {
      if (polar_undefined(p)) {
        EXPECT_EQ(p.value, NOT_GIVEN);
      } else {
        EXPECT_TRUE(std::isfinite(p.value));
        EXPECT_TRUE(std::isfinite(p.angle));
      }
    }
  }
}

TEST(Responses, CrystalWithoutResistanceAtSeriesResonanceIsUndefinedEverywhere) {
  const double f = unit_series_resonance();
  Circuit c = ported_circuit(1, 50, 2, 50);
  // The two unit reactances cancel at this frequency and the resistance is 0, so the series branch
  // has no finite admittance. No selection may then yield a number, whichever pair is chosen.
  c.elements = {xtal(1, 2, 1.0, 1.0, 1e-12, 0)};
  for (int input = 1; input <= 5; ++input) {
    for (int gain = 1; gain <= 5; ++gain) {
      const PointResult r = responses_of(c, input, gain, f);
      EXPECT_TRUE(polar_undefined(r.input));
      EXPECT_TRUE(polar_undefined(r.gain));
      EXPECT_TRUE(polar_undefined(r.output));
    }
  }
}

TEST(Responses, ReflectionAgainstATermination) {
  // 25 ohm against 75 ohm gives (25 - 75) / (25 + 75) = -0.5; the polar form keeps the magnitude
  // positive and puts the sign into the angle.
  const Polar p = reflection({25, 0}, {1 / 75.0, 1});
  EXPECT_EQ(p.value, 0.5);
  EXPECT_EQ(p.angle, 180.0);
}
