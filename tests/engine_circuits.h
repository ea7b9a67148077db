// Circuits for the engine's tests and benchmarks: element records built from their values, and
// bit-level comparison of doubles.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>

#include "circuit/circuit.h"

inline Element make_element(int type, std::initializer_list<int> nodes,
                            std::initializer_list<double> values) {
  Element e;
  e.type = static_cast<ElementType>(type);
  int n = 0;
  for (int v : nodes) e.nodes[n++] = v;
  n = 0;
  for (double v : values) e.values[n++] = v;
  return e;
}

inline Element res(int a, int b, double r) { return make_element(EL_RES, {a, b}, {r}); }
inline Element cap(int a, int b, double c, double q = NOT_GIVEN, double fq = NOT_GIVEN) {
  return make_element(EL_CAP, {a, b}, {c, q, fq});
}
inline Element ind(int a, int b, double l, double q = NOT_GIVEN, double fq = NOT_GIVEN) {
  return make_element(EL_IND, {a, b}, {l, q, fq});
}
inline Element gm(int a, int b, int c, int d, double g) {
  return make_element(EL_GM, {a, b, c, d}, {g});
}
inline Element line(int type, int a, int b, double z0, double length, double reference) {
  return make_element(type, {a, b}, {z0, length, reference});
}
inline Element xfrmr(int a, int b, int c, int d, double l1, double l2, double k) {
  return make_element(EL_XFRMR, {a, b, c, d}, {l1, l2, k});
}
inline Element xtal(int a, int b, double cm, double lm, double c0, double r) {
  return make_element(EL_XTAL, {a, b}, {cm, lm, c0, r});
}
inline Element mxtal(int a, int b, double cm, double lm, double cc, double c0, double r) {
  return make_element(EL_MXTAL, {a, b}, {cm, lm, cc, c0, r});
}
inline Element trans(int base, int collector, int emitter, double rpi, double gmv, double cpi,
                     double cmu, double rb) {
  return make_element(EL_TRANS, {base, collector, emitter}, {rpi, gmv, cpi, cmu, rb});
}

inline FreqSweep lin_sweep(double start, double stop, double step) {
  FreqSweep s;
  s.kind = SWEEP_LIN;
  s.start = start;
  s.stop = stop;
  s.step = step;
  return s;
}
inline FreqSweep log_sweep(double start, double stop, int steps) {
  FreqSweep s;
  s.kind = SWEEP_LOG;
  s.start = start;
  s.stop = stop;
  s.stepCount = steps;
  return s;
}
inline FreqSweep single_sweep(double f) {
  FreqSweep s;
  s.kind = SWEEP_SINGLE;
  s.start = f;
  return s;
}

// A circuit with the given ports (resistances in ohms; 0 for an infinite one).
inline Circuit ported_circuit(int source_node, double rs, int load_node, double rl) {
  Circuit c;
  c.source = {rs == 0 ? 0.0 : 1 / rs, source_node};
  c.load = {rl == 0 ? 0.0 : 1 / rl, load_node};
  return c;
}

// The frequency near 1 / (2 pi) at which a unit series resonator, w * 1.0 - 1 / (w * 1.0) with
// w = 6.283185307179586 * f, is exactly zero: the nearest double found within 64 steps.
inline double unit_series_resonance() {
  double f = 1 / 6.283185307179586;
  for (int i = 0; i < 64; ++i) {
    const double w = 6.283185307179586 * f;
    const double x = w * 1.0 - 1 / (w * 1.0);
    if (x == 0) break;
    f = std::nextafter(f, x > 0 ? 0.0 : 1.0);
  }
  return f;
}

// Equal bit for bit; any two not-a-numbers count as equal (their payloads carry no meaning).
inline bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// An LC low-pass ladder: source at node 1, load at node `nodes`, series L and shunt C between.
inline Circuit lc_ladder(int nodes, double l, double c) {
  Circuit k = ported_circuit(1, 50, nodes, 50);
  for (int n = 1; n < nodes; ++n) {
    k.elements.push_back(ind(n, n + 1, l));
    k.elements.push_back(cap(n + 1, 0, c));
  }
  return k;
}

// Every node coupled to every other and to ground (resistors and capacitors alternating).
inline Circuit dense_network(int nodes) {
  Circuit k = ported_circuit(1, 50, 2, 50);
  int count = 0;
  for (int a = 1; a <= nodes; ++a) {
    k.elements.push_back(res(a, 0, 1000.0 + a));
    for (int b = a + 1; b <= nodes; ++b) {
      if (++count % 2 == 0) {
        k.elements.push_back(res(a, b, 100.0 + a + b));
      } else {
        k.elements.push_back(cap(a, b, 1e-12 * (a + b)));
      }
    }
  }
  return k;
}

// A random circuit of every element type over `nodes` node numbers, with values across many
// decades, zeros, negatives and extremes among them, so that the pivots, the zero patterns and
// the infinities of the elimination all occur.
// A value of 10^low_exp to 10^high_exp, now and then zero, negative, extreme or infinite.
inline double random_value(std::mt19937_64& rng, double low_exp, double high_exp) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double u = unit(rng);
  if (u < 0.01) return 0.0;
  if (u < 0.02) return -std::pow(10.0, low_exp + (high_exp - low_exp) * unit(rng));
  if (u < 0.025) return 1e300;
  if (u < 0.03) return 1e-300;
  if (u < 0.033) return static_cast<double>(INFINITY);  // a file can hold 1e400
  return std::pow(10.0, low_exp + (high_exp - low_exp) * unit(rng));
}

inline Circuit random_circuit(std::mt19937_64& rng, int nodes, int elements) {
  std::uniform_int_distribution<int> node(0, nodes);
  std::uniform_int_distribution<int> type(1, 11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto value = [&](double low_exp, double high_exp) {
    return random_value(rng, low_exp, high_exp);
  };
  Circuit c = ported_circuit(1, value(0, 3), 2, value(0, 3));
  if (unit(rng) < 0.1) c.source.conductance = 0;
  if (unit(rng) < 0.1) c.load.conductance = 0;
  for (int e = 0; e < elements; ++e) {
    Element el;
    el.type = static_cast<ElementType>(type(rng));
    for (int& n : el.nodes) n = node(rng);
    if (el.type != EL_GM && el.type != EL_XFRMR) el.nodes[3] = 0;
    if (el.type != EL_GM && el.type != EL_XFRMR && el.type != EL_TRANS) el.nodes[2] = 0;
    switch (el.type) {
      case EL_RES: el.values[0] = value(0, 5); break;
      case EL_CAP:
      case EL_IND:
        el.values[0] = el.type == EL_CAP ? value(-13, -8) : value(-9, -4);
        el.values[1] = unit(rng) < 0.5 ? NOT_GIVEN : value(0, 4);
        el.values[2] = unit(rng) < 0.5 ? NOT_GIVEN : value(5, 9);
        break;
      case EL_GM: el.values[0] = value(-4, 0); break;
      case EL_LINE:
      case EL_OSTUB:
      case EL_SSTUB:
        el.values[0] = value(1, 2.5);
        el.values[1] = value(-3, 1);
        el.values[2] = value(5, 9);
        break;
      case EL_XFRMR:
        el.values[0] = value(-9, -4);
        el.values[1] = value(-9, -4);
        el.values[2] = unit(rng) < 0.05 ? 1.0 : unit(rng);
        break;
      case EL_XTAL:
      case EL_MXTAL:
        for (double& v : el.values) v = value(-14, -11);
        el.values[1] = value(-3, -1);
        el.values[4] = value(0, 2);
        if (el.type == EL_XTAL) el.values[3] = unit(rng) < 0.3 ? 0 : value(0, 2);
        break;
      case EL_TRANS:
        el.values[0] = value(2, 4);
        el.values[1] = value(-3, 0);
        el.values[2] = value(-12, -10);
        el.values[3] = unit(rng) < 0.2 ? 0 : value(-13, -11);
        el.values[4] = unit(rng) < 0.3 ? 0 : value(0, 2);
        break;
    }
    c.elements.push_back(el);
    // Now and then the same resistor negated: entries that are written and exactly zero.
    if (el.type == EL_RES && unit(rng) < 0.2) {
      el.values[0] = -el.values[0];
      c.elements.push_back(el);
    }
  }
  return c;
}

// A random chain from the source node 1 to the load node `nodes`: between each node and the next
// a resistor, capacitor or inductor (with Q now and then) or a line, from each inner node to
// ground none, one or two of them or a stub, and now and then an element from the source to the
// load; values as random_value gives them.
inline Circuit random_chain(std::mt19937_64& rng, int nodes) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Circuit c = ported_circuit(1, random_value(rng, 0, 3), nodes, random_value(rng, 0, 3));
  const auto two_terminal = [&](int a, int b, bool series) {
    const double u = unit(rng);
    if (u < 0.3) return res(a, b, random_value(rng, 0, 4));
    if (u < 0.55) {
      const double q = unit(rng) < 0.7 ? NOT_GIVEN : random_value(rng, 0, 3);
      return cap(a, b, random_value(rng, -13, -9), q);
    }
    if (u < 0.85) {
      const double q = unit(rng) < 0.7 ? NOT_GIVEN : random_value(rng, 0, 3);
      return ind(a, b, random_value(rng, -9, -5), q);
    }
    const int type = series ? EL_LINE : (unit(rng) < 0.5 ? EL_OSTUB : EL_SSTUB);
    return line(type, a, b, random_value(rng, 1, 2.5), random_value(rng, -3, 0), 1e8);
  };
  if (unit(rng) < 0.2) c.elements.push_back(two_terminal(1, nodes, true));
  for (int n = 1; n < nodes; ++n) {
    c.elements.push_back(two_terminal(n, n + 1, true));
    if (n + 1 == nodes) break;
    const double u = unit(rng);
    if (u < 0.8) c.elements.push_back(two_terminal(n + 1, 0, false));
    if (u < 0.2) c.elements.push_back(two_terminal(0, n + 1, false));
  }
  return c;
}
