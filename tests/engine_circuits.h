// Circuits for the engine's tests and benchmarks: element records built from their values, and
// bit-level comparison of doubles.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "circuit/circuit.h"

inline Element make_element(int type, std::initializer_list<int> nodes,
                            std::initializer_list<double> values) {
  Element e;
  e.type = type;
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
