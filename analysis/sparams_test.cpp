#include "analysis/sparams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "analysis/responses.h"
#include "tests/engine_circuits.h"
#include "tests/fixtures.h"

using Cx = std::complex<double>;

static Cx cx(Complex z) { return {z.re, z.im}; }

// On the circuit's own terminations.
static SParams s_of(const Circuit& c, double f) {
  return s_parameters(engine_two_port(c, f), c.source.conductance, c.load.conductance);
}

static Polar as_polar(Cx z) { return to_polar({z.real(), z.imag()}); }

static void expect_relative(double got, double want, double tolerance, const char* what) {
  EXPECT_LE(std::abs(got - want), tolerance * std::abs(want))
      << what << ": " << got << " vs " << want;
}

struct NetworkCase {
  const char* name;
  Circuit circuit;
  double frequency;
};

// Lossless networks between equal and unequal references.
static const NetworkCase LOSSLESS[] = {
    {"L match 50 to 200",
     [] {
       Circuit c = ported_circuit(1, 50, 2, 200);
       c.elements = {ind(1, 2, 1.378e-6), cap(2, 0, 137.8e-12)};
       return c;
     }(),
     7e6},
    {"LC ladder off its band", lc_ladder(8, 1.59e-6, 636e-12), 9e6},
    {"series L with shorted and open stubs, 50 to 100",
     [] {
       Circuit c = ported_circuit(1, 50, 2, 100);
       c.elements = {ind(1, 2, 120e-9), line(EL_SSTUB, 2, 0, 50, 0.25, 100e6),
                     line(EL_OSTUB, 1, 0, 75, 0.1, 100e6)};
       return c;
     }(),
     80e6},
    {"coupled transformer 50 to 450",
     [] {
       Circuit c = ported_circuit(1, 50, 2, 450);
       c.elements = {xfrmr(1, 0, 2, 0, 2e-6, 18e-6, 0.95), cap(2, 0, 20e-12)};
       return c;
     }(),
     3e6},
};

TEST(SParameters, LosslessNetworksKeepThePower) {
  for (const NetworkCase& k : LOSSLESS) {
    SCOPED_TRACE(k.name);
    const SParams s = s_of(k.circuit, k.frequency);
    ASSERT_TRUE(s.defined);
    EXPECT_NEAR(std::norm(cx(s.s11)) + std::norm(cx(s.s21)), 1.0, 1e-12);
    EXPECT_NEAR(std::norm(cx(s.s22)) + std::norm(cx(s.s12)), 1.0, 1e-12);
    // Not a trivial case: some power is reflected and some passes.
    EXPECT_GT(std::norm(cx(s.s11)), 1e-3);
    EXPECT_GT(std::norm(cx(s.s21)), 1e-3);
  }
}

// Passive networks (lossy ones included) are reciprocal on any references.
TEST(SParameters, ReciprocalNetworksTransmitAlikeBothWays) {
  Circuit lossy = ported_circuit(1, 50, 4, 75);
  lossy.elements = {cap(1, 0, 318e-12, 200), ind(1, 3, 1.59e-6, 80, 10e6), cap(3, 0, 636e-12),
                    ind(3, 4, 1.59e-6), res(4, 0, 300)};
  Circuit crystal = ported_circuit(1, 50, 2, 500);
  crystal.elements = {xtal(1, 2, 0.02e-12, 0.05066, 5e-12, 25), res(2, 0, 1000)};
  const NetworkCase cases[] = {
      {"lossy ladder", lossy, 8e6}, {"crystal", crystal, 5.0003e6}, LOSSLESS[0], LOSSLESS[3]};
  for (const NetworkCase& k : cases) {
    SCOPED_TRACE(k.name);
    const SParams s = s_of(k.circuit, k.frequency);
    ASSERT_TRUE(s.defined);
    EXPECT_LE(std::abs(cx(s.s12) - cx(s.s21)), 1e-14 * std::abs(cx(s.s21)));
  }
}

// The responses the table shows are the S-parameters on the circuit's terminations.
TEST(SParameters, AreTheReflectionAndTransducerResponses) {
  Circuit stage = ported_circuit(1, 50, 2, 1000);
  stage.elements = {res(1, 0, 4700),      trans(1, 3, 4, 2500, 0.04, 20e-12, 2e-12, 60),
                    res(4, 0, 22),        res(3, 0, 1500),
                    cap(3, 5, 1e-9),      res(5, 0, 10e3),
                    gm(5, 0, 2, 0, 0.01), res(2, 0, 2000)};
  const NetworkCase cases[] = {
      LOSSLESS[0], LOSSLESS[2], {"active stage", stage, 5e6}, {"active stage high", stage, 60e6}};
  for (const NetworkCase& k : cases) {
    SCOPED_TRACE(k.name);
    Circuit c = k.circuit;
    c.inputResponse = 3;  // RHo
    c.gainResponse = 1;   // Gp
    const TwoPort t = engine_two_port(c, k.frequency);
    const PointResult r = compute_responses(t, c, k.frequency);
    const SParams s = s_parameters(t, c.source.conductance, c.load.conductance);
    ASSERT_TRUE(s.defined);
    const struct {
      const char* what;
      Polar response;
      Polar s;
    } pairs[] = {{"S11 and RHo in", r.input, as_polar(cx(s.s11))},
                 {"S22 and RHo out", r.output, as_polar(cx(s.s22))},
                 {"S21 and Gp", r.gain, as_polar(cx(s.s21))}};
    for (const auto& p : pairs) {
      expect_relative(p.s.value, p.response.value, 1e-14, p.what);
      // An angle of a real quantity is 0 up to rounding: relative to a degree there.
      EXPECT_LE(std::abs(p.s.angle - p.response.angle),
                1e-14 * std::max(1.0, std::abs(p.response.angle)))
          << p.what << ": " << p.s.angle << " vs " << p.response.angle;
    }
  }
}

TEST(SParameters, UndefinedOnAnInfiniteOrZeroReference) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50)};
  const TwoPort t = engine_two_port(c, 1e6);
  EXPECT_TRUE(s_parameters(t, 0.02, 0.02).defined);
  const struct {
    double g1, g2;
  } cases[] = {{0, 0.02}, {0.02, 0}, {INFINITY, 0.02}, {0.02, INFINITY}, {NAN, 0.02}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.g1 << " " << k.g2);
    EXPECT_FALSE(s_parameters(t, k.g1, k.g2).defined);
    const Stability st = stability(s_parameters(t, k.g1, k.g2));
    EXPECT_EQ(st.k, NOT_GIVEN);
    EXPECT_EQ(st.mu, NOT_GIVEN);
    EXPECT_EQ(st.maxGainDb, NOT_GIVEN);
  }
}

static SParams from_polar(double m11, double a11, double m21, double a21, double m12, double a12,
                          double m22, double a22) {
  auto p = [](double m, double a) {
    const Cx z = std::polar(m, a * 0.017453292519943295);
    return Complex{z.real(), z.imag()};
  };
  return {true, p(m11, a11), p(m21, a21), p(m12, a12), p(m22, a22)};
}

// The GaAs FET of the worked stability example in Pozar's Microwave Engineering (2 GHz,
// 50 ohm): |delta| = 0.696, K = 0.607, mu = 0.86 as published, so potentially unstable.
TEST(Stability, PublishedTransistorFigures) {
  const SParams s = from_polar(0.894, -60.6, 3.122, 123.6, 0.020, 62.4, 0.781, -27.6);
  const Stability st = stability(s);
  EXPECT_NEAR(st.delta, 0.696, 0.0005);
  EXPECT_NEAR(st.k, 0.607, 0.0005);
  EXPECT_NEAR(st.mu, 0.86, 0.005);
  EXPECT_LT(st.muPrime, 1.0);
  // Not unconditionally stable: the maximum stable gain |S21 / S12| = 156.1, 21.93 dB.
  EXPECT_FALSE(st.available);
  EXPECT_NEAR(st.maxGainDb, 10 * std::log10(3.122 / 0.020), 1e-12);
}

// A matched attenuator is unconditionally stable, and its maximum available gain is its own
// transducer gain: the conjugate match is the reference itself.
TEST(Stability, MatchedAttenuatorAvailableGainIsItsLoss) {
  // The 6.02 dB pi pad of 50 ohm: 150 ohm shunts, 37.5 ohm series; S21 = 1/2.
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 0, 150), res(1, 2, 37.5), res(2, 0, 150)};
  const SParams s = s_of(c, 1e6);
  ASSERT_TRUE(s.defined);
  EXPECT_NEAR(std::abs(cx(s.s11)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(cx(s.s21)), 0.5, 1e-15);
  const Stability st = stability(s);
  EXPECT_TRUE(st.available);
  EXPECT_GT(st.k, 1.0);
  EXPECT_GT(st.mu, 1.0);
  EXPECT_GT(st.muPrime, 1.0);
  EXPECT_NEAR(st.maxGainDb, 20 * std::log10(0.5), 1e-6);
}

// A transconductance alone sends nothing back: no K and no finite MSG, but mu is 1 / |S22|.
TEST(Stability, UnilateralStageHasNoKAndNoMaximumStableGain) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 0, 100), gm(1, 0, 2, 0, 0.05), res(2, 0, 200)};
  const SParams s = s_of(c, 1e6);
  ASSERT_TRUE(s.defined);
  EXPECT_EQ(s.s12.re, 0.0);
  EXPECT_EQ(s.s12.im, 0.0);
  EXPECT_GT(std::abs(cx(s.s21)), 1.0);
  const Stability st = stability(s);
  EXPECT_EQ(st.k, NOT_GIVEN);
  EXPECT_EQ(st.maxGainDb, NOT_GIVEN);
  EXPECT_FALSE(st.available);
  EXPECT_NEAR(st.mu, 1 / std::abs(cx(s.s22)), 1e-14);
  EXPECT_NEAR(st.muPrime, 1 / std::abs(cx(s.s11)), 1e-14);
  EXPECT_NEAR(st.delta, std::abs(cx(s.s11) * cx(s.s22)), 1e-15);
}
