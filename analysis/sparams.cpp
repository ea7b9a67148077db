// S-parameters and stability figures of one frequency point.
#include "analysis/sparams.h"

#include <cmath>

#include "circuit/circuit.h"  // NOT_GIVEN

// NaN fails the comparison, so it is rejected along with zero and negative conductances.
static bool usable_reference(double g) { return g > 0 && std::isfinite(g); }

static bool finite(Complex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

static Complex scaled(double k, Complex z) { return {k * z.re, k * z.im}; }

SParams s_parameters(const TwoPort& t, double g1, double g2) {
  SParams s{};
  if (!usable_reference(g1) || !usable_reference(g2)) return s;
  const Complex a = {t.y11.re + g1, t.y11.im};  // y11 with port 1's reference
  const Complex b = {t.y22.re + g2, t.y22.im};  // y22 with port 2's reference
  const Complex p = c_mul(t.y12, t.y21);
  // Because d is -D, the reflections below are negated and the transmissions lose their minus
  // sign. For 50 ohm in series between 50 ohm references, p = 0.0004 and d = 0.0004 - 0.0016 =
  // -0.0012, so S11 = 1/3 and S21 = 0.04 * -0.02 / -0.0012 = 2/3.
  const Complex d = c_sub(p, c_mul(a, b));  // -D, as the transducer gain forms it
  const double two_root = std::sqrt(g1 * g2) * 2.0;
  s.s11 = c_neg(c_div(c_add(c_mul({g1 - t.y11.re, -t.y11.im}, b), p), d));
  s.s22 = c_neg(c_div(c_add(c_mul({g2 - t.y22.re, -t.y22.im}, a), p), d));
  s.s21 = scaled(two_root, c_div(t.y21, d));
  s.s12 = scaled(two_root, c_div(t.y12, d));
  // A zero d is not tested beforehand; it shows up here as a non-finite quotient and makes the
  // whole set undefined.
  s.defined = finite(s.s11) && finite(s.s21) && finite(s.s12) && finite(s.s22);
  return s;
}

static double norm(Complex z) { return z.re * z.re + z.im * z.im; }

static Complex conj(Complex z) { return {z.re, -z.im}; }

static double given(double v) { return std::isfinite(v) ? v : NOT_GIVEN; }

Stability stability(const SParams& s) {
  Stability r{NOT_GIVEN, NOT_GIVEN, NOT_GIVEN, NOT_GIVEN, NOT_GIVEN, false};
  if (!s.defined) return r;
  const Complex delta = c_sub(c_mul(s.s11, s.s22), c_mul(s.s12, s.s21));
  const double loop = c_abs(c_mul(s.s12, s.s21));
  const double d = c_abs(delta);
  r.delta = given(d);
  // The denominator is 0 when both reflections and the loop product are 0; given() then turns the
  // infinite quotient into NOT_GIVEN.
  r.mu = given((1 - norm(s.s11)) / (c_abs(c_sub(s.s22, c_mul(delta, conj(s.s11)))) + loop));
  r.muPrime = given((1 - norm(s.s22)) / (c_abs(c_sub(s.s11, c_mul(delta, conj(s.s22)))) + loop));
  if (loop == 0) return r;  // unilateral (or no transmission): no K, no finite MSG
  const double k = (1 - norm(s.s11) - norm(s.s22) + d * d) / (2 * loop);
  r.k = given(k);
  const double ratio = c_abs(s.s21) / c_abs(s.s12);
  double gain = ratio;
  if (k > 1 && d < 1) {
    // K > 1 keeps the root real. For a matched pad with S21 = S12 = 0.5, K = 2.125 and the gain is
    // 2.125 - 1.875 = 0.25, or -6.02 dB.
    gain = ratio * (k - std::sqrt(k * k - 1));
    r.available = true;
  }
  // For a very large K the difference above can round to 0, which has no logarithm.
  r.maxGainDb = gain > 0 ? given(10 * std::log10(gain)) : NOT_GIVEN;
  if (r.maxGainDb == NOT_GIVEN) r.available = false;
  return r;
}
