// Tests of the element models, each stamp against its admittance matrix.
#include "analysis/models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "tests/engine_circuits.h"

// The matrix of one circuit at one frequency, built and reduced.
struct Built {
  Circuit circuit;
  Analysis a;
};

static void build_at(Built& b, double frequency) {
  ASSERT_TRUE(map_nodes(b.a, b.circuit));
  ASSERT_TRUE(allocate_matrix(b.a));
  set_frequency(b.a, frequency);
  build_matrix(b.a);
}

// One element between the source node 1 and the load node 2: the two-port is its stamp.
static TwoPort two_port_of(const Element& e, double frequency) {
  Built b;
  b.circuit = ported_circuit(1, 50, 2, 50);
  b.circuit.elements = {e};
  build_at(b, frequency);
  return b.a.port;
}

TEST(CapModel, SusceptanceWithoutQ) {
  const TwoPort t = two_port_of(cap(1, 2, 1e-9), 1e6);
  EXPECT_EQ(t.y11.im, 0.006283185307179587);
  EXPECT_EQ(t.y22.im, 0.006283185307179587);
  EXPECT_EQ(t.y12.im, -0.006283185307179587);
  EXPECT_EQ(t.y11.re, 0.0);
  EXPECT_EQ(t.y12.re, 0.0);
}

TEST(CapModel, SeriesLossOfItsQ) {
  const TwoPort t = two_port_of(cap(1, 2, 1e-9, 100), 1e6);
  EXPECT_EQ(t.y11.re, 6.28255705147444e-05);
  EXPECT_EQ(t.y11.im, 0.0062825570514744395);
  EXPECT_EQ(t.y21.re, -6.28255705147444e-05);
  EXPECT_EQ(t.y21.im, -0.0062825570514744395);
}

TEST(CapModel, QFallsAboveItsFrequency) {
  // Q 100 at 1 MHz is Q 100 * 2^-1.5 at 2 MHz.
  const double qf = 100 * std::pow(0.5, 1.5);
  const TwoPort t = two_port_of(cap(1, 2, 1e-9, 100, 1e6), 2e6);
  const double b = 1e-9 * (6.283185307179586 * 2e6);
  EXPECT_EQ(t.y11.re, b * (qf / (qf * qf + 1)));
}

TEST(IndModel, SeriesLossGrowingWithTheSquareRootOfFrequency) {
  const TwoPort t = two_port_of(ind(1, 2, 1e-6, 50, 4e6), 1e6);
  EXPECT_EQ(t.y11.re, 0.006356028078749815);
  EXPECT_EQ(t.y11.im, -0.1589007019687454);
  const TwoPort lossless = two_port_of(ind(1, 2, 1e-6), 1e6);
  EXPECT_EQ(lossless.y11.im, -0.15915494309189537);
  EXPECT_EQ(lossless.y11.re, 0.0);
}

TEST(LineModel, EighthWaveAtItsReference) {
  const TwoPort t = two_port_of(line(EL_LINE, 1, 2, 50, 0.125, 100e6), 100e6);
  EXPECT_EQ(t.y11.im, -0.020000000000000007);
  EXPECT_EQ(t.y22.im, -0.020000000000000007);
  EXPECT_EQ(t.y12.im, 0.028284271247461905);
  EXPECT_EQ(t.y21.im, 0.028284271247461905);
  EXPECT_EQ(t.y11.re, 2e-09);
  EXPECT_EQ(t.y12.re, -2e-09);
}

TEST(LineModel, BridgingConductanceUpToJustAboveAQuarterWave) {
  struct Case {
    double wavelengths;
    bool bridged;
  };
  const Case cases[] = {
      {0.25, true},        // exactly pi/2
      {0.2500015, true},   // pi/2 + 9.4e-6
      {0.2500017, false},  // pi/2 + 1.07e-5
      {0.375, false},      // 3 pi / 4
      {0.75, true},        // -pi/2 after the reduction
      {0.625, false},      // -3 pi / 4
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wavelengths);
    const TwoPort t = two_port_of(line(EL_LINE, 1, 2, 50, k.wavelengths, 1e6), 1e6);
    EXPECT_EQ(t.y11.re, k.bridged ? 1e-7 * (1 / 50.0) : 0.0);
  }
}

TEST(LineModel, AnglesNearHalfAPeriodStayFinite) {
  // A half-wave line reduces to -pi, where sin = 0: the angles are held 0.00001 away.
  const TwoPort t = two_port_of(line(EL_LINE, 1, 2, 50, 0.5, 1e6), 1e6);
  EXPECT_EQ(t.y11.im, -1 / (50 * std::tan(0.00001)));
  EXPECT_EQ(t.y12.im, 0 - -1 / (50 * std::sin(-0.00001)));
}

TEST(StubModels, ClampedWhereTheReducedAngleIsBelowTheFloor) {
  const TwoPort s = two_port_of(line(EL_SSTUB, 1, 2, 50, 0.5, 1e8), 1e8);
  EXPECT_EQ(s.y11.im, -10000000.0 / 50);
  const TwoPort o = two_port_of(line(EL_OSTUB, 1, 2, 50, 0.25, 1e8), 1e8);
  EXPECT_EQ(o.y11.im, -10000000.0 / 50);
  // The short pi: the half-wave shorted stub reduces to pi - 3.1415926.
  EXPECT_EQ(reduce_stub_angle(0.5 * 6.283185307179586), 3.141592653589793 - 3.1415926);
}

TEST(StubModels, OpenAndShortedStubSusceptances) {
  // An eighth-wave open stub is about +1/Z0, a shorted one about -1/Z0.
  const double theta = 0.125 * 6.283185307179586 * 1e6 / 1e6;
  const TwoPort o = two_port_of(line(EL_OSTUB, 1, 0, 50, 0.125, 1e6), 1e6);
  EXPECT_EQ(o.y11.im, -1 / (50 * std::tan(theta + 1.5707963)));
  EXPECT_NEAR(o.y11.im, 0.02, 2e-9);  // the short pi/2 is 2.7e-8 off
  const TwoPort s = two_port_of(line(EL_SSTUB, 1, 0, 50, 0.125, 1e6), 1e6);
  EXPECT_EQ(s.y11.im, -1 / (50 * std::tan(theta)));
  EXPECT_NEAR(s.y11.im, -0.02, 1e-12);
}

// The reductions as one subtraction at a time.
static double line_loop(double theta) {
  while (theta >= 3.141592653589793) theta = theta - 6.283185307179586;
  return theta;
}
static double stub_loop(double theta) {
  while (theta >= 3.1415926) theta = theta - 3.1415926;
  return theta;
}

TEST(AngleReduction, SubtractsOneAtATimeBelowTheLimit) {
  const double line_limit = ANGLE_LOOP_PERIODS * 6.283185307179586;
  const double stub_limit = ANGLE_LOOP_PERIODS * 3.1415926;
  const double line_angles[] = {0.0,   3.0,    3.141592653589793,
                                100.3, 5000.7, std::nextafter(line_limit, 0.0)};
  for (double th : line_angles) {
    SCOPED_TRACE(th);
    EXPECT_TRUE(same_bits(reduce_line_angle(th), line_loop(th)));
  }
  const double stub_angles[] = {0.0, 1.0, 3.1415926, 77.7, std::nextafter(stub_limit, 0.0)};
  for (double th : stub_angles) {
    SCOPED_TRACE(th);
    EXPECT_TRUE(same_bits(reduce_stub_angle(th), stub_loop(th)));
  }
}

TEST(AngleReduction, ReducesLargeAnglesInOneExactStep) {
  const double line_limit = ANGLE_LOOP_PERIODS * 6.283185307179586;
  // Beyond the limit the result is the exact remainder, which the many rounded subtractions
  // of the loop drift away from.
  const double th = 6e7;
  const double exact = std::fmod(th, 6.283185307179586);
  const double expected = exact >= 3.141592653589793 ? exact - 6.283185307179586 : exact;
  EXPECT_EQ(reduce_line_angle(th), expected);
  EXPECT_GT(std::fabs(line_loop(th) - expected), 1e-6);
  EXPECT_EQ(reduce_line_angle(line_limit), 0.0);
  EXPECT_LT(reduce_line_angle(line_limit + 4.0), 3.141592653589793);
  EXPECT_GE(reduce_line_angle(line_limit + 4.0), -3.141592653589793);
  EXPECT_EQ(reduce_stub_angle(1e9), std::fmod(1e9, 3.1415926));
  EXPECT_TRUE(std::isnan(reduce_line_angle(INFINITY)));
  EXPECT_TRUE(std::isnan(reduce_stub_angle(INFINITY)));
}

TEST(AngleReduction, ExtremeLineReturnsAtOnceWithTheRightAngle) {
  // Ten wavelengths at 1 Hz, analysed at 20 GHz: 1.26e12 radians, 2e11 periods.
  const TwoPort t = two_port_of(line(EL_LINE, 1, 2, 50, 10, 1), 20e9);
  const double theta = 10 * 6.283185307179586 * 20e9 / 1;
  double r = std::fmod(theta, 6.283185307179586);
  if (r >= 3.141592653589793) r -= 6.283185307179586;
  ASSERT_LT(std::fabs(r), 3.141592653589793);
  ASSERT_GE(std::fabs(r), 0.00001);
  EXPECT_EQ(t.y12.im, 1 / (50 * std::sin(r)));
  EXPECT_TRUE(std::isfinite(t.y11.im));
}

TEST(XfrmrModel, WithoutCouplingTwoSeparateInductors) {
  Built b;
  b.circuit = ported_circuit(1, 50, 2, 50);
  b.circuit.elements = {xfrmr(1, 0, 2, 0, 1e-6, 4e-6, 0)};
  build_at(b, 1e6);
  EXPECT_DOUBLE_EQ(b.a.port.y11.im, two_port_of(ind(1, 0, 1e-6), 1e6).y11.im);
  EXPECT_DOUBLE_EQ(b.a.port.y22.im, two_port_of(ind(2, 0, 4e-6), 1e6).y22.im);
  EXPECT_EQ(b.a.port.y12.im, 0.0);
  EXPECT_EQ(b.a.port.y21.im, 0.0);
}

TEST(XfrmrModel, MutualTermsAreTheInverseInductanceMatrix) {
  // L1 = 1 uH, L2 = 4 uH, k = 0.5: M = 1 uH, det = 3e-12; Y = -j/w [[4, -1], [-1, 1]] / 3e-6.
  Built b;
  b.circuit = ported_circuit(1, 50, 2, 50);
  b.circuit.elements = {xfrmr(1, 0, 2, 0, 1e-6, 4e-6, 0.5)};
  build_at(b, 1e6);
  const double w = 6.283185307179586e6;
  EXPECT_NEAR(b.a.port.y11.im, -4e-6 / 3e-12 / w, 1e-12);
  EXPECT_NEAR(b.a.port.y22.im, -1e-6 / 3e-12 / w, 1e-12);
  EXPECT_NEAR(b.a.port.y12.im, 1e-6 / 3e-12 / w, 1e-12);
  EXPECT_EQ(b.a.port.y12.im, b.a.port.y21.im);
}

TEST(GmModel, LoadVoltageFollowsTheControllingVoltage) {
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.gainResponse = 2;
  c.elements = {res(1, 0, 50), gm(1, 0, 2, 0, 0.01)};
  Analysis a;
  ASSERT_TRUE(map_nodes(a, c));
  ASSERT_TRUE(allocate_matrix(a));
  set_frequency(a, 1e6);
  build_matrix(a);
  EXPECT_EQ(a.port.y21.re, -0.01);  // the current into node 2 is +g V1
  EXPECT_EQ(a.port.y12.re, 0.0);    // the controlling node draws nothing
}

TEST(XtalModel, MotionalBranchInParallelWithTheMounting) {
  const double cm = 0.02e-12, lm = 0.05, c0 = 5e-12, r = 20;
  const double f = 5e6;
  const TwoPort t = two_port_of(xtal(1, 2, cm, lm, c0, r), f);
  const double w = 6.283185307179586 * f;
  const Complex y = c_recip({r, w * lm - 1 / (w * cm)});
  EXPECT_EQ(t.y11.re, y.re);
  EXPECT_EQ(t.y11.im, w * c0 + y.im);
}

TEST(XtalModel, NoResistanceAtSeriesResonanceIsUndefined) {
  // The frequency at which w Lm - 1 / (w Cm) is exactly zero with Lm = Cm = 1.
  const double f = unit_series_resonance();
  const double w = 6.283185307179586 * f;
  ASSERT_EQ(w * 1.0 - 1 / (w * 1.0), 0.0);
  const TwoPort t = two_port_of(xtal(1, 2, 1.0, 1.0, 0, 0), f);
  EXPECT_TRUE(std::isnan(t.y11.re) || std::isinf(t.y11.re));
}

TEST(MxtalModel, TwoResonatorsWithTheirCoupling) {
  const double cm = 0.02e-12, lm = 0.05, cc = 100e-12, c0 = 5e-12, r = 20;
  const double f = 5.03e6;
  const TwoPort t = two_port_of(mxtal(1, 2, cm, lm, cc, c0, r), f);
  const double w = 6.283185307179586 * f;
  const Complex z1 = {r, w * lm - 1 / (w * cm)};
  Complex y1 = c_recip(z1);
  y1.im = y1.im + w * cc;
  const Complex z2 = c_recip(y1);
  const Complex s = c_add(z2, z1);
  const Complex yt = c_div(c_div(z2, z1), s);
  Complex ys = c_recip(s);
  ys.im = ys.im + w * c0;
  EXPECT_EQ(t.y11.re, ys.re);
  EXPECT_EQ(t.y11.im, ys.im);
  EXPECT_EQ(t.y12.re, yt.re);
  EXPECT_EQ(t.y21.im, yt.im);
}

// A transistor with base 1, collector 2, emitter 0 (ground): the two-port is y11..y22.
static TwoPort trans_two_port(double cmu, double rb) {
  return two_port_of(trans(1, 2, 0, 1000, 0.04, 10e-12, cmu, rb), 10e6);
}

TEST(TransModel, WithoutFeedbackCapacitanceNoReverseOrOutputAdmittance) {
  const TwoPort t = trans_two_port(0, 50);
  EXPECT_EQ(t.y12.re, 0.0);
  EXPECT_EQ(t.y12.im, 0.0);
  EXPECT_EQ(t.y22.re, 0.0);
  EXPECT_EQ(t.y22.im, 0.0);
  EXPECT_GT(t.y21.re, 0.0);
}

TEST(TransModel, WithoutBaseResistanceTheIntrinsicYParameters) {
  const double w = 6.283185307179586 * 10e6;
  const double bpi = w * 10e-12, bmu = w * 1e-12;
  const TwoPort t = trans_two_port(1e-12, 0);
  EXPECT_DOUBLE_EQ(t.y11.re, 1 / 1000.0);
  EXPECT_DOUBLE_EQ(t.y11.im, bpi + bmu);
  EXPECT_NEAR(t.y21.re, 0.04, 1e-13);
  EXPECT_NEAR(t.y21.im, -bmu, 1e-15);
  EXPECT_EQ(t.y12.re, 0.0);
  EXPECT_EQ(t.y12.im, -bmu);
  EXPECT_EQ(t.y22.re, 0.0);
  EXPECT_EQ(t.y22.im, bmu);
}

TEST(TransModel, BaseResistanceInSeriesWithTheInput) {
  // At low frequency the input is rb + r_pi and the transfer gm r_pi / (rb + r_pi).
  const TwoPort t = two_port_of(trans(1, 2, 0, 1000, 0.04, 10e-12, 1e-12, 100), 1);
  EXPECT_NEAR(t.y11.re, 1 / 1100.0, 1e-12);
  EXPECT_NEAR(t.y21.re, 0.04 * 1000 / 1100, 1e-9);
  EXPECT_NEAR(t.y12.re, 0.0, 1e-12);
}

TEST(TransModel, EmitterTerminalCompletesTheIndefiniteMatrix) {
  // With the emitter on a node of its own, every row and every column sums to zero.
  Built b;
  b.circuit = ported_circuit(1, 50, 2, 50);
  b.circuit.elements = {trans(1, 2, 3, 1000, 0.04, 10e-12, 1e-12, 100)};
  ASSERT_TRUE(map_nodes(b.a, b.circuit));
  ASSERT_TRUE(allocate_matrix(b.a));
  set_frequency(b.a, 10e6);
  stamp_select(b.a, 0);
  stamp_element(b.a, b.circuit.elements[0]);
  for (int i = 1; i <= 3; ++i) {
    Complex row = {0, 0}, column = {0, 0};
    for (int j = 1; j <= 3; ++j) {
      row = c_add(row, entry(b.a, i, j));
      column = c_add(column, entry(b.a, j, i));
    }
    EXPECT_NEAR(row.re, 0, 1e-15);
    EXPECT_NEAR(row.im, 0, 1e-15);
    EXPECT_NEAR(column.re, 0, 1e-15);
    EXPECT_NEAR(column.im, 0, 1e-15);
  }
}

TEST(StampElement, UnknownTypeAddsNothing) {
  Element e = res(1, 2, 50);
  e.type = static_cast<ElementType>(12);
  const TwoPort t = two_port_of(e, 1e6);
  EXPECT_EQ(t.y11.re, 0.0);
  EXPECT_EQ(t.y11.im, 0.0);
}

// Every entry a type stamps lies among the entries stamped_fields gives for it (the elimination
// skips what it takes as never written), and every such entry is stamped at some frequency.
TEST(StampElement, EveryStampedEntryIsAmongItsTypesFields) {
  const Element elements[] = {res(1, 2, 50),
                              cap(1, 2, 1e-9, 50, 1e6),
                              ind(1, 2, 1e-6, 30),
                              gm(1, 2, 3, 4, 0.01),
                              line(EL_LINE, 1, 2, 50, 0.3, 100e6),
                              line(EL_OSTUB, 1, 2, 50, 0.3, 100e6),
                              line(EL_SSTUB, 1, 2, 50, 0.3, 100e6),
                              xfrmr(1, 2, 3, 4, 1e-6, 4e-6, 0.9),
                              xtal(1, 2, 5e-15, 20e-3, 4e-12, 10),
                              mxtal(1, 2, 5e-15, 20e-3, 30e-12, 4e-12, 10),
                              trans(1, 2, 3, 1000, 0.04, 10e-12, 1e-12, 25)};
  for (const Element& e : elements) {
    SCOPED_TRACE(e.type);
    uint8_t fields[4];
    stamped_fields(e.type, fields);
    uint8_t seen[4] = {0, 0, 0, 0};
    for (double f : {1e5, 3.3e6, 47e6, 250e6}) {
      Built b;
      b.circuit = ported_circuit(1, 50, 2, 50);
      b.circuit.elements = {e};
      b.circuit.elements.push_back(res(3, 4, 1));  // nodes 3 and 4 take indices 3 and 4
      ASSERT_TRUE(map_nodes(b.a, b.circuit));
      ASSERT_TRUE(allocate_matrix(b.a));
      set_frequency(b.a, f);
      stamp_select(b.a, 0);
      stamp_element(b.a, e);
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          const Complex y = entry(b.a, b.a.nodes[0].index[r], b.a.nodes[0].index[c]);
          if (y.re != 0 || y.im != 0) seen[r] |= static_cast<uint8_t>(1 << c);
        }
      }
    }
    for (int r = 0; r < 4; ++r) EXPECT_EQ(seen[r], fields[r]) << "row field " << r;
  }
}

// stamp_elements gives every entry but ground's the bits of stamp_element taken element by element,
// on random circuits of every type (resistors, and capacitors and inductors with and without Q,
// among them, on shared nodes and between a node and itself), and after their values change.
TEST(StampElement, AllElementsAtOnceAsOneByOne) {
  std::mt19937_64 rng(20261225);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    Circuit c = random_circuit(rng, 3 + trial % 12, 1 + trial % 40);
    Analysis quick, one;
    if (!map_nodes(quick, c)) continue;
    ASSERT_TRUE(map_nodes(one, c));
    ASSERT_TRUE(allocate_matrix(quick));
    ASSERT_TRUE(allocate_matrix(one));
    for (int change = 0; change < 2; ++change) {
      const double f = 1e3 * (trial + 1) * (change + 1);
      set_frequency(quick, f);
      set_frequency(one, f);
      std::fill_n(quick.base, 2 * quick.half * quick.size, 0.0);
      std::fill_n(one.base, 2 * one.half * one.size, 0.0);
      stamp_elements(quick);
      for (size_t e = 0; e < c.elements.size(); ++e) {
        stamp_select(one, e);
        stamp_element(one, c.elements[e]);
      }
      // Row and column 0 (ground) are never read, and not stamped by stamp_elements.
      for (int i = 1; i < quick.size; ++i) {
        for (int j = 1; j < quick.size; ++j) {
          const Complex x = entry(quick, i, j);
          const Complex y = entry(one, i, j);
          ASSERT_EQ(std::bit_cast<uint64_t>(x.re), std::bit_cast<uint64_t>(y.re)) << i << "," << j;
          ASSERT_EQ(std::bit_cast<uint64_t>(x.im), std::bit_cast<uint64_t>(y.im)) << i << "," << j;
        }
      }
      for (Element& e : c.elements) e.values[0] = -e.values[0] * 1.5;  // as TUne changes them
    }
  }
}

// Two work areas stamped at once, each at its own frequency, as each one alone by the models.
TEST(StampElement, TwoAreasAtOnceAsEachOneByOne) {
  std::mt19937_64 rng(20261226);
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE(trial);
    Circuit c = random_circuit(rng, 3 + trial % 12, 1 + trial % 40);
    Analysis quick[2], one[2];
    if (!map_nodes(quick[0], c)) continue;
    for (Analysis* a : {&quick[0], &quick[1], &one[0], &one[1]}) {
      ASSERT_TRUE(map_nodes(*a, c));
      ASSERT_TRUE(allocate_matrix(*a));
    }
    for (int change = 0; change < 2; ++change) {
      for (int q = 0; q < 2; ++q) {
        const double f = 1e3 * (trial + 1) * (change + 1) * (q == 0 ? 1 : 3.7);
        set_frequency(quick[q], f);
        set_frequency(one[q], f);
        std::fill_n(quick[q].base, 2 * quick[q].half * quick[q].size, 0.0);
        std::fill_n(one[q].base, 2 * one[q].half * one[q].size, 0.0);
        for (size_t e = 0; e < c.elements.size(); ++e) {
          stamp_select(one[q], e);
          stamp_element(one[q], c.elements[e]);
        }
      }
      stamp_elements_pair(quick[0], quick[1]);
      for (int q = 0; q < 2; ++q) {
        for (int i = 1; i < quick[q].size; ++i) {
          for (int j = 1; j < quick[q].size; ++j) {
            const Complex x = entry(quick[q], i, j);
            const Complex y = entry(one[q], i, j);
            ASSERT_EQ(std::bit_cast<uint64_t>(x.re), std::bit_cast<uint64_t>(y.re))
                << q << ": " << i << "," << j;
            ASSERT_EQ(std::bit_cast<uint64_t>(x.im), std::bit_cast<uint64_t>(y.im))
                << q << ": " << i << "," << j;
          }
        }
      }
      for (Element& e : c.elements) e.values[0] = -e.values[0] * 1.5;  // as TUne changes them
    }
  }
}
