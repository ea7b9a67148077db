// Tests of the nodal matrix: node numbering, stamps, elimination and the two-port.
#include "analysis/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/engine_circuits.h"

// The node map and the matrix of c in a, as an analysis makes them.
static void set_up(Analysis& a, const Circuit& c) {
  ASSERT_TRUE(map_nodes(a, c));
  ASSERT_TRUE(allocate_matrix(a));
}

static void build(Analysis& a, const Circuit& c, double f, Elimination how = Elimination::FAST) {
  ASSERT_NO_FATAL_FAILURE(set_up(a, c));
  set_frequency(a, f);
  build_matrix(a, how);
}

TEST(NodeMap, GroundThePortsThenFirstAppearance) {
  Circuit c = ported_circuit(7, 50, 3, 50);
  c.elements = {res(9, 3, 1), gm(5, 0, 9, 7, 1), cap(42, 5, 1)};
  Analysis a;
  ASSERT_TRUE(map_nodes(a, c));
  const int expected[] = {0, 7, 3, 9, 5, 42};
  ASSERT_EQ(a.map.highestIndex, 5);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(a.map.node[i], expected[i]) << i;
  EXPECT_EQ(find_node(a.map, 42), 5);
  EXPECT_EQ(find_node(a.map, 8), -1);
  EXPECT_EQ(a.nodes[1].index[0], 4);
  EXPECT_EQ(a.nodes[1].index[2], 3);
  EXPECT_EQ(a.nodes[1].index[3], 1);
}

TEST(NodeMap, FiftyNodesBesidesGroundAtMost) {
  // A chain over the two ports and count - 2 further node numbers from 48 up.
  for (int count : {50, 51}) {
    SCOPED_TRACE(count);
    Circuit c = ported_circuit(1, 50, 2, 50);
    int previous = 1;
    for (int n = 3; n <= count; ++n) {
      c.elements.push_back(res(previous, n + 45, 10));
      previous = n + 45;
    }
    c.elements.push_back(res(previous, 2, 10));
    Analysis a;
    EXPECT_EQ(map_nodes(a, c), count == 50);
    if (count == 50) {
      EXPECT_EQ(a.map.highestIndex, 50);
    }
  }
}

TEST(NodeMap, PortNodeTouchedByNoElementStillTakesItsIndex) {
  Circuit c = ported_circuit(4, 50, 8, 50);
  c.elements = {res(4, 0, 50)};
  Analysis a;
  ASSERT_TRUE(map_nodes(a, c));
  EXPECT_EQ(a.map.highestIndex, 2);
  EXPECT_EQ(a.map.node[2], 8);
}

// Node numbers of every kind (negative, large, colliding in the number table, the ports'
// numbers again, a port at ground): each element's indices are those the upward search of the
// map finds, and the map holds each number once, in order of first appearance.
TEST(NodeMap, IndicesAsTheSearchFindsThemForAnyNumbers) {
  std::mt19937_64 rng(20261225);
  const int pool[] = {0, 1, 2, 3, -1, -7, 128, 256, 1 << 20, -(1 << 30), 2147483647, 99999, 1000};
  std::uniform_int_distribution<int> pick(0, sizeof pool / sizeof pool[0] - 1);
  std::uniform_int_distribution<int> small(0, 60);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    Circuit c;
    c.source.node = trial % 7 == 0 ? 0 : pool[pick(rng)];
    c.load.node = trial % 5 == 0 ? c.source.node : pool[pick(rng)];
    const int count = 1 + trial % 30;
    for (int k = 0; k < count; ++k) {
      Element e{};
      e.type = EL_RES;
      for (int& n : e.nodes) n = trial % 2 == 0 ? pool[pick(rng)] : small(rng) - 5;
      c.elements.push_back(e);
    }
    Analysis a;
    if (!map_nodes(a, c)) continue;  // more than 50 numbers
    for (int i = 0; i <= a.map.highestIndex; ++i) {
      const int lowest = find_node(a.map, a.map.node[i]);
      if (i > 2) {
        EXPECT_EQ(lowest, i);  // beyond the ports every number is new
      }
    }
    for (size_t k = 0; k < c.elements.size(); ++k) {
      for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(a.nodes[k].index[f], find_node(a.map, c.elements[k].nodes[f]));
      }
    }
  }
}

TEST(Reduction, SingleResistorBetweenThePorts) {
  // R = 50 between the ports, RS = 50, RL = 100: zin = R + RL, zout = R + RS.
  Circuit c = ported_circuit(1, 50, 2, 100);
  c.elements = {res(1, 2, 50)};
  Analysis a;
  build(a, c, 1e6);
  EXPECT_EQ(a.port.y11.re, 0.02);
  EXPECT_EQ(a.port.y22.re, 0.02);
  EXPECT_EQ(a.port.y12.re, -0.02);
  EXPECT_EQ(a.port.y21.re, -0.02);
  EXPECT_DOUBLE_EQ(a.port.zin.re, 150.0);
  EXPECT_EQ(a.port.zin.im, 0.0);
  EXPECT_DOUBLE_EQ(a.port.zout.re, 100.0);
  EXPECT_EQ(a.port.zout.im, 0.0);
}

TEST(Reduction, InnerNodeOfATeNetwork) {
  // 10 ohm from port 1 to node 3, 20 ohm from node 3 to port 2, 30 ohm from node 3 to ground:
  // y11 = (1/10)(1 - (1/10) / (1/10 + 1/20 + 1/30)), y12 = -(1/10)(1/20) / (sum).
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 3, 10), res(3, 2, 20), res(3, 0, 30)};
  Analysis a;
  build(a, c, 1e6);
  const double sum = 0.1 + 0.05 + 1.0 / 30;
  EXPECT_NEAR(a.port.y11.re, 0.1 - 0.01 / sum, 1e-15);
  EXPECT_NEAR(a.port.y22.re, 0.05 - 0.0025 / sum, 1e-15);
  EXPECT_NEAR(a.port.y12.re, -0.005 / sum, 1e-15);
  EXPECT_EQ(a.port.y12.re, a.port.y21.re);
}

TEST(Reduction, ParallelElementsAdd) {
  Circuit one = ported_circuit(1, 50, 2, 50);
  one.elements = {res(1, 2, 25)};
  Circuit two = ported_circuit(1, 50, 2, 50);
  two.elements = {res(1, 2, 50), res(2, 1, 50)};
  Analysis a, b;
  build(a, one, 1e6);
  build(b, two, 1e6);
  EXPECT_EQ(a.port.y11.re, b.port.y11.re);
  EXPECT_EQ(a.port.y12.re, b.port.y12.re);
}

TEST(Reduction, RenumberingTheNodesChangesNoBit) {
  Circuit a_circuit = lc_ladder(8, 100e-9, 40e-12);
  a_circuit.elements.push_back(trans(3, 6, 0, 1000, 0.04, 10e-12, 1e-12, 50));
  Circuit b_circuit = a_circuit;
  // A relabelling that keeps the order of first appearance.
  const int label[9] = {0, 11, 97, 5, 60, 23, 42, 8, 77};
  b_circuit.source.node = label[1];
  b_circuit.load.node = label[8];
  for (Element& e : b_circuit.elements) {
    for (int& n : e.nodes) n = label[n];
  }
  Analysis a, b;
  build(a, a_circuit, 17e6);
  build(b, b_circuit, 17e6);
  EXPECT_TRUE(same_bits(a.port.zin.re, b.port.zin.re));
  EXPECT_TRUE(same_bits(a.port.zin.im, b.port.zin.im));
  EXPECT_TRUE(same_bits(a.port.y21.re, b.port.y21.re));
  EXPECT_TRUE(same_bits(a.port.y21.im, b.port.y21.im));
}

// A matrix of five inner indices whose column 5 is set by hand.
static void pivot_fixture(Analysis& a, Circuit& c, const Complex (&column)[6]) {
  c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 3, 1), res(4, 5, 1)};
  ASSERT_NO_FATAL_FAILURE(set_up(a, c));
  for (int i = 1; i <= 5; ++i) {
    if (column[i].re != 0 || column[i].im != 0) add_entry(a, i, 5, column[i]);
  }
}

TEST(Pivot, LargestMagnitudeAmongTheInnerRowsTiesKeepTheRowInPlace) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Complex column[6];
    int chosen;  // the original row that ends up as row 5
  };
  const Case cases[] = {
      {"diagonal largest", {{}, {}, {}, {1, 0}, {2, 0}, {3, 0}}, 5},
      {"diagonal wins a tie", {{}, {}, {}, {3, 0}, {3, 0}, {3, 0}}, 5},
      {"higher index found first wins a tie", {{}, {}, {}, {4, 0}, {4, 0}, {1, 0}}, 4},
      {"strictly larger further down", {{}, {}, {}, {5, 0}, {4, 0}, {1, 0}}, 3},
      {"port rows never exchanged", {{}, {9, 0}, {9, 0}, {1, 0}, {}, {2, 0}}, 5},
      {"zero pivot, a candidate", {{}, {}, {}, {-1, 0}, {}, {}}, 3},
      // Squares that differ where the magnitudes do not, or by less than the margin.
      {"a larger square, the same magnitude: a tie", {{}, {}, {}, {}, {1, 1e-9}, {1, 0}}, 5},
      {"a larger square by one unit: larger",
       {{}, {}, {}, {}, {std::nextafter(1.0, 2.0), 0}, {1, 0}},
       4},
      {"denormal magnitudes rounding together: a tie",
       {{}, {}, {}, {}, {tiny, tiny}, {tiny, 0}},
       5},
      {"denormal magnitudes rounding together, then a larger one",
       {{}, {}, {}, {2 * tiny, 0}, {tiny, tiny}, {tiny, 0}},
       3},
      {"infinite magnitudes of finite entries: a tie",
       {{}, {}, {}, {}, {1.5e308, 1.5e308}, {1.3e308, 1.3e308}},
       5},
      {"the largest finite magnitude against an infinite one",
       {{}, {}, {}, {}, {1.3e308, 1.3e308}, {1e308, 1e308}},
       4},
      {"an infinite entry wins", {{}, {}, {}, {inf, 0}, {1e300, 0}, {1, 0}}, 3},
      {"a not-a-number is never beaten", {{}, {}, {}, {inf, 0}, {5, 0}, {nan, 0}}, 5},
      {"a not-a-number never wins", {{}, {}, {}, {2, 0}, {nan, 0}, {1, 0}}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      Analysis a;
      Circuit c;
      pivot_fixture(a, c, k.column);
      double* original[6];
      for (int i = 0; i <= 5; ++i) original[i] = a.rows[i];
      if (way == 0) choose_pivot_plain(a, 5);
      if (way == 1) choose_pivot_dense(a, 5);
      if (way == 2) {
        index_columns(a);
        choose_pivot(a, 5);
      }
      EXPECT_EQ(a.rows[5], original[k.chosen]);
      EXPECT_EQ(a.rows[1], original[1]);
      EXPECT_EQ(a.rows[2], original[2]);
    }
  }
}

TEST(Reduction, ZeroPivotGivesNoNumberAndNoCrash) {
  // Node 3 is reached only through the controlling side of a Gm: its column is all zero.
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(1, 2, 50), gm(3, 0, 2, 0, 0.01)};
  Analysis a;
  build(a, c, 1e6);
  EXPECT_TRUE(std::isnan(a.port.y11.re));
}

TEST(Reduction, LoadNodeTouchingNoElementWithAnInfiniteLoad) {
  Circuit c = ported_circuit(1, 50, 2, 0);
  c.elements = {res(1, 0, 50)};
  Analysis a;
  build(a, c, 1e6);
  EXPECT_FALSE(std::isfinite(a.port.zin.re));
  EXPECT_FALSE(std::isfinite(a.port.zout.re));
}

static void expect_same_two_port(const TwoPort& f, const TwoPort& p) {
  const Complex* fa = &f.y11;
  const Complex* pa = &p.y11;
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(same_bits(fa[n].re, pa[n].re)) << fa[n].re << " " << pa[n].re;
    EXPECT_TRUE(same_bits(fa[n].im, pa[n].im)) << fa[n].im << " " << pa[n].im;
  }
}

TEST(FastElimination, BitForBitThePlainEliminationOnRandomCircuits) {
  std::mt19937_64 rng(20260101);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int nonFinite = 0;
  int negativeZeros = 0;
  int planned = 0;           // points the fast elimination took by its plan to the end
  int plannedExchanged = 0;  // of those, points whose pivot choices exchanged rows
  int solvedAgain = 0;       // points the plan left to the skipping elimination
  for (int trial = 0; trial < 1500; ++trial) {
    // Sparse and dense ones: from a handful of elements on many nodes to many on few.
    const int nodes = 3 + static_cast<int>(unit(rng) * 47);
    const int elements = 1 + static_cast<int>(unit(rng) * unit(rng) * 4 * nodes * (trial % 3 + 1));
    const Circuit c = random_circuit(rng, nodes, elements);
    Analysis fast, skipping, plain;
    if (!map_nodes(fast, c)) continue;
    ASSERT_TRUE(map_nodes(skipping, c));
    ASSERT_TRUE(map_nodes(plain, c));
    ASSERT_TRUE(allocate_matrix(fast));
    ASSERT_TRUE(allocate_matrix(skipping));
    ASSERT_TRUE(allocate_matrix(plain));
    auto frequency = [&] { return unit(rng) < 0.05 ? 0.0 : std::pow(10.0, 3 + 7 * unit(rng)); };
    // Two points in a row on the same matrix, as a sweep uses it.
    for (double point : {frequency(), frequency()}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " f " << point);
      set_frequency(fast, point);
      set_frequency(skipping, point);
      set_frequency(plain, point);
      const long left = fast.planLeft;
      build_matrix(fast, Elimination::FAST);
      build_matrix(skipping, Elimination::SKIPPING);
      build_matrix(plain, Elimination::PLAIN);
      expect_same_two_port(fast.port, plain.port);
      expect_same_two_port(skipping.port, plain.port);
      if (!std::isfinite(plain.port.zin.re)) ++nonFinite;
      if (!fast.plan.empty()) {
        if (fast.planLeft != left) {
          ++solvedAgain;
        } else {
          ++planned;
          for (int i = 0; i < fast.size; ++i) {
            if (fast.rows[i] != fast.base + 2 * static_cast<size_t>(fast.half * i)) {
              ++plannedExchanged;
              break;
            }
          }
        }
      }
      for (int i = 0; i < plain.size; ++i) {
        for (int j = 0; j < plain.size; ++j) {
          const Complex y = entry(plain, i, j);
          if ((y.re == 0 && std::signbit(y.re)) || (y.im == 0 && std::signbit(y.im))) {
            ++negativeZeros;
          }
        }
      }
      if (HasFailure()) return;
    }
  }
  // The trials reach the undefined cases too, and never a negative zero in the matrix; the
  // plan is taken to the end, with and without exchanges, and left where it does not hold.
  EXPECT_GT(nonFinite, 10);
  EXPECT_EQ(negativeZeros, 0);
  EXPECT_GT(planned, 100);
  EXPECT_GT(plannedExchanged, 50);
  EXPECT_GT(solvedAgain, 10);
}

TEST(FastElimination, LaddersAndDenseNetworksBitForBit) {
  for (int nodes : {3, 5, 10, 20, 50}) {
    SCOPED_TRACE(nodes);
    for (const Circuit& c : {lc_ladder(nodes, 100e-9, 40e-12), dense_network(nodes)}) {
      for (Elimination how : {Elimination::FAST, Elimination::SKIPPING}) {
        SCOPED_TRACE(how == Elimination::FAST ? "fast" : "skipping");
        Analysis fast, plain;
        ASSERT_NO_FATAL_FAILURE(set_up(fast, c));
        ASSERT_NO_FATAL_FAILURE(set_up(plain, c));
        for (double f = 1e6; f < 1e8; f += 7.3e6) {
          set_frequency(fast, f);
          set_frequency(plain, f);
          build_matrix(fast, how);
          build_matrix(plain, Elimination::PLAIN);
          expect_same_two_port(fast.port, plain.port);
        }
      }
    }
  }
}

TEST(FastElimination, ThePlanHoldsOnABridgedLadderAndIsGivenUpWhereItNeverHolds) {
  // A ladder with a capacitor from node 10 to node 20 (not a chain: it takes the plan), its
  // pivots leaving the diagonal from a few MHz up: the plan holds at every point. Node 30 of the
  // other is a zero pivot at every frequency (its resistors cancel): after the first points the
  // plan is not begun again.
  Circuit holds = lc_ladder(50, 100e-9, 40e-12);
  holds.elements.push_back(cap(10, 20, 1e-12));
  Circuit never = lc_ladder(20, 100e-9, 40e-12);
  for (Element e : {res(30, 0, 50), res(30, 0, -50), res(5, 30, 50), res(5, 30, -50)}) {
    never.elements.push_back(e);
  }
  for (bool plan : {true, false}) {
    const Circuit& c = plan ? holds : never;
    Analysis fast, plain;
    ASSERT_NO_FATAL_FAILURE(set_up(fast, c));
    ASSERT_NO_FATAL_FAILURE(set_up(plain, c));
    ASSERT_FALSE(fast.plan.empty());
    ASSERT_FALSE(fast.chain);
    int points = 0;
    for (double f = 1e6; f < 1e8; f += 2.47e6, ++points) {
      set_frequency(fast, f);
      set_frequency(plain, f);
      build_matrix(fast, Elimination::FAST);
      build_matrix(plain, Elimination::PLAIN);
      expect_same_two_port(fast.port, plain.port);
    }
    EXPECT_EQ(fast.planTaken, plan ? points : 16);
    EXPECT_EQ(fast.planLeft, plan ? 0 : 16);
  }
}

// Chain networks are reduced along the chain (run_chain): random chains of 4 to 50 nodes with
// zeros, negatives and infinities among the values, across the band and beyond, bit for bit
// against the plain elimination; the chain's own steps hold at most points, with exchanges, and
// the points they do not hold are solved by the skipping elimination.
TEST(FastElimination, ChainNetworksAlongTheChainBitForBit) {
  std::mt19937_64 rng(1225);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  long taken = 0;
  long left = 0;
  long exchanged = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Circuit c = random_chain(rng, 4 + trial % 47);
    Analysis fast, plain;
    ASSERT_NO_FATAL_FAILURE(set_up(fast, c));
    ASSERT_NO_FATAL_FAILURE(set_up(plain, c));
    if (!fast.chain) continue;
    for (int n = 0; n < 8; ++n) {
      const double f = unit(rng) < 0.05 ? 0.0 : std::pow(10.0, 3 + 7 * unit(rng));
      SCOPED_TRACE(testing::Message() << "trial " << trial << " f " << f);
      set_frequency(fast, f);
      set_frequency(plain, f);
      build_matrix(fast, Elimination::FAST);
      build_matrix(plain, Elimination::PLAIN);
      expect_same_two_port(fast.port, plain.port);
      for (int i = 3; i < plain.size; ++i) {
        if (plain.rows[i] != plain.base + 2 * static_cast<size_t>(plain.half * i)) {
          ++exchanged;
          break;
        }
      }
      if (HasFailure()) return;
    }
    taken += fast.chainTaken;
    left += fast.chainLeft;
  }
  EXPECT_GT(taken - left, 1000);
  EXPECT_GT(left, 20);
  EXPECT_GT(exchanged, 300);
}

// A ladder, with stubs to ground and with an element from the source to the load, is a chain;
// with an element bridging two of its nodes, or numbered out of order, it is not.
TEST(FastElimination, WhatIsAChain) {
  const Circuit ladder = lc_ladder(50, 100e-9, 40e-12);
  Circuit stubbed = ladder;
  stubbed.elements.push_back(line(EL_OSTUB, 10, 0, 50, 0.1, 100e6));
  Circuit coupled = ladder;
  coupled.elements.push_back(cap(1, 50, 1e-12));
  Circuit bridged = ladder;
  bridged.elements.push_back(cap(10, 20, 1e-12));
  Circuit shuffled = ladder;
  std::swap(shuffled.elements[2], shuffled.elements[6]);  // node 4 numbered before node 3
  const std::pair<const Circuit*, bool> cases[] = {
      {&ladder, true}, {&stubbed, true}, {&coupled, true}, {&bridged, false}, {&shuffled, false}};
  for (const auto& [c, chain] : cases) {
    Analysis a;
    ASSERT_NO_FATAL_FAILURE(set_up(a, *c));
    EXPECT_EQ(a.chain, chain);
  }
}

TEST(FastElimination, ZeroMultiplierAgainstAnInfiniteRowStillSpoilsTheRow) {
  // Row 3 holds -inf in column 1 (a Gm of infinite transconductance) and a finite pivot; row 2
  // holds an exact zero in column 3 (two resistors cancelling). The plain loop forms
  // 0 * -inf there: y21 is not a number, and so it must be in the fast loop.
  Circuit c = ported_circuit(1, 50, 2, 50);
  c.elements = {res(3, 0, 50), gm(1, 0, 3, 0, static_cast<double>(INFINITY)), res(2, 3, 50),
                res(2, 3, -50), res(1, 2, 50)};
  for (Elimination how : {Elimination::FAST, Elimination::SKIPPING}) {
    SCOPED_TRACE(how == Elimination::FAST ? "fast" : "skipping");
    Analysis fast, plain;
    build(fast, c, 1e6, how);
    build(plain, c, 1e6, Elimination::PLAIN);
    EXPECT_TRUE(std::isnan(plain.port.y21.re));
    expect_same_two_port(fast.port, plain.port);
  }
}

TEST(FastElimination, AnUndefinedPointLeavesNothingBehindForTheNext) {
  // 0 Hz makes the inductors infinite and every multiplier undefined; the next point must
  // start from a clean matrix, after the skipping loops and after the plain ones that FAST
  // takes for dense stamps.
  // The inner nodes 3..8 all coupled to each other and to ground, each port reaching them
  // through one resistor: dense stamps, and the elimination writes rows 1 and 2 where nothing
  // was stamped.
  Circuit inner = ported_circuit(1, 50, 2, 50);
  for (int m = 3; m <= 8; ++m) {
    inner.elements.push_back(ind(m, 0, 1e-6 * m));
    for (int n = m + 1; n <= 8; ++n) inner.elements.push_back(res(m, n, 10.0 * (m + n)));
  }
  inner.elements.push_back(res(1, 3, 50));
  inner.elements.push_back(res(2, 8, 75));
  for (const Circuit& c : {lc_ladder(6, 100e-9, 40e-12), inner}) {
    for (Elimination how : {Elimination::FAST, Elimination::SKIPPING}) {
      SCOPED_TRACE(how == Elimination::FAST ? "fast" : "skipping");
      Analysis fast, plain;
      build(fast, c, 0.0, how);
      build(plain, c, 0.0, Elimination::PLAIN);
      expect_same_two_port(fast.port, plain.port);
      set_frequency(fast, 1e6);
      set_frequency(plain, 1e6);
      build_matrix(fast, how);
      build_matrix(plain, Elimination::PLAIN);
      EXPECT_TRUE(std::isfinite(fast.port.zin.re));
      expect_same_two_port(fast.port, plain.port);
    }
  }
}

// A chain analysed again after its values change, as TUne changes them between points, gives
// the bits of a fresh analysis of the changed circuit: the stamps that set their numbers leave
// nothing of the values before.
TEST(FastElimination, AChainWhoseValuesChangeAsAFreshOne) {
  Circuit c = lc_ladder(30, 100e-9, 40e-12);
  c.elements.push_back(res(1, 30, 1e4));
  Analysis tuned;
  ASSERT_NO_FATAL_FAILURE(set_up(tuned, c));
  ASSERT_TRUE(tuned.chain);
  for (int change = 0; change < 4; ++change) {
    Analysis fresh;
    ASSERT_NO_FATAL_FAILURE(set_up(fresh, c));
    for (double f = 1e6; f < 2e8; f += 9.1e6) {
      set_frequency(tuned, f);
      set_frequency(fresh, f);
      build_matrix(tuned);
      build_matrix(fresh, Elimination::PLAIN);
      expect_same_two_port(tuned.port, fresh.port);
    }
    c.elements[static_cast<size_t>(7 * change)].values[0] *= 1.5;
    c.elements.back().values[0] = change == 2 ? 0.0 : c.elements.back().values[0] / 3;
  }
  EXPECT_GT(tuned.chainTaken, 60);
}

// Where the rows of a plain elimination ended up: which pivots it chose.
static std::vector<ptrdiff_t> row_places(const Analysis& a) {
  std::vector<ptrdiff_t> places;
  for (int i = 0; i < a.size; ++i) places.push_back(a.rows[i] - a.base);
  return places;
}

// Chain points two at a time (build_matrix_pair): random chains at pairs of random frequencies,
// each point bit for bit the plain elimination's; pairs whose points choose different pivots,
// pairs of which one point is solved by the skipping elimination and the other along the chain,
// and pairs of which both are.
TEST(FastElimination, ChainPointsInPairsBitForBit) {
  std::mt19937_64 rng(1226);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int differentPivots = 0;
  int oneLeft = 0;
  int bothLeft = 0;
  int bothHeld = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const Circuit c = random_chain(rng, 4 + trial % 47);
    Analysis fast, plain[2];
    ASSERT_NO_FATAL_FAILURE(set_up(fast, c));
    for (Analysis& p : plain) {
      ASSERT_NO_FATAL_FAILURE(set_up(p, c));
    }
    Analysis* second = pair_area(fast);
    if (!fast.chain) {
      EXPECT_EQ(second, nullptr);
      continue;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pair_area(fast), second);  // kept
    for (int n = 0; n < 6; ++n) {
      double f[2];
      for (double& x : f) x = unit(rng) < 0.15 ? 0.0 : std::pow(10.0, 3 + 7 * unit(rng));
      SCOPED_TRACE(testing::Message() << "trial " << trial << " f " << f[0] << " " << f[1]);
      set_frequency(fast, f[0]);
      set_frequency(*second, f[1]);
      const long left = fast.chainLeft;
      build_matrix_pair(fast, *second);
      Analysis* const solved[2] = {&fast, second};
      for (int q = 0; q < 2; ++q) {
        set_frequency(plain[q], f[q]);
        build_matrix(plain[q], Elimination::PLAIN);
        expect_same_two_port(solved[q]->port, plain[q].port);
      }
      if (HasFailure()) return;
      differentPivots += row_places(plain[0]) != row_places(plain[1]);
      oneLeft += fast.chainLeft - left == 1;
      bothLeft += fast.chainLeft - left == 2;
      bothHeld += fast.chainLeft == left;
    }
    EXPECT_EQ(second->chainTaken, 0);  // the pair's points are counted in fast
  }
  EXPECT_GT(differentPivots, 200);
  EXPECT_GT(oneLeft, 50);
  EXPECT_GT(bothLeft, 50);
  EXPECT_GT(bothHeld, 200);
}

// A pair of which one point falls back at every pair: the chain is given up after 16 points, as
// for points one at a time, and the pairs are then solved by the skipping elimination, still bit
// for bit.
TEST(FastElimination, PairsGiveUpAChainThatDoesNotHold) {
  Circuit c = lc_ladder(12, 100e-9, 40e-12);
  Analysis fast, plain;
  ASSERT_NO_FATAL_FAILURE(set_up(fast, c));
  ASSERT_NO_FATAL_FAILURE(set_up(plain, c));
  Analysis* second = pair_area(fast);
  ASSERT_NE(second, nullptr);
  for (int n = 0; n < 20; ++n) {
    // 0 Hz: the inductors are infinite, the chain does not hold.
    const double f[2] = {n % 3 == 0 ? 5e6 * (n + 1) : 0.0, n % 3 == 0 ? 0.0 : 3e6 * (n + 1)};
    set_frequency(fast, f[0]);
    set_frequency(*second, f[1]);
    build_matrix_pair(fast, *second);
    Analysis* const solved[2] = {&fast, second};
    for (int q = 0; q < 2; ++q) {
      SCOPED_TRACE(testing::Message() << n << " " << q);
      set_frequency(plain, f[q]);
      build_matrix(plain, Elimination::PLAIN);
      expect_same_two_port(solved[q]->port, plain.port);
    }
  }
  EXPECT_EQ(fast.chainTaken, 16);
  EXPECT_EQ(fast.chainLeft, 8);
}

// A chain analysed again in pairs after its values change, as TUne changes them between
// analyses, gives the bits of a fresh analysis of the changed circuit; allocated again, the
// analysis makes its second work area again.
TEST(FastElimination, AChainInPairsWhoseValuesChangeAsAFreshOne) {
  Circuit c = lc_ladder(30, 100e-9, 40e-12);
  c.elements.push_back(res(1, 30, 1e4));
  Analysis tuned;
  ASSERT_NO_FATAL_FAILURE(set_up(tuned, c));
  for (int change = 0; change < 4; ++change) {
    Analysis* second = pair_area(tuned);
    ASSERT_NE(second, nullptr);
    Analysis fresh;
    ASSERT_NO_FATAL_FAILURE(set_up(fresh, c));
    for (double f = 1e6; f < 2e8; f += 9.1e6) {
      SCOPED_TRACE(testing::Message() << change << " " << f);
      set_frequency(tuned, f);
      set_frequency(*second, f + 4.3e6);
      build_matrix_pair(tuned, *second);
      set_frequency(fresh, f);
      build_matrix(fresh, Elimination::PLAIN);
      expect_same_two_port(tuned.port, fresh.port);
      set_frequency(fresh, f + 4.3e6);
      build_matrix(fresh, Elimination::PLAIN);
      expect_same_two_port(second->port, fresh.port);
    }
    c.elements[static_cast<size_t>(7 * change)].values[0] *= 1.5;
    c.elements.back().values[0] = change == 2 ? 0.0 : c.elements.back().values[0] / 3;
    if (change == 1) {
      ASSERT_TRUE(allocate_matrix(tuned));
      EXPECT_EQ(tuned.second, nullptr);
    }
  }
  EXPECT_GT(tuned.chainTaken, 30);
  free_matrix(tuned);
  EXPECT_EQ(tuned.second, nullptr);
}
