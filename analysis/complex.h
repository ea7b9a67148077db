// Complex arithmetic of the engine and the polar form in which responses leave it.
// The formulas are fixed: textbook quotient, no scaling, each component computed once.
#pragma once

#include <cmath>
#include <limits>

struct Complex {
  double re;
  double im;
};

struct Polar {
  double value;  ///< magnitude, or a quantity derived from it (VSWR, mismatch factor)
  double angle;  ///< degrees, -180..180
};

inline constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;  // pi / 180

// Quotients, reciprocals and magnitudes carry the 64-bit significand and the wide exponent of
// the x87 extended format between their steps; each component is rounded to a double once, at
// the result. The squared magnitude of the divisor thus neither overflows nor vanishes, and the
// engine gives the published figures (a 50-ohm resistor between 50-ohm ports is an input
// impedance of exactly 100). Products and sums are formed in doubles, each product rounded on
// its own.
using Wide = long double;
static_assert(std::numeric_limits<Wide>::digits == 64,
              "the engine's figures need the 80-bit extended format for long double");

inline Complex c_add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex c_sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex c_mul(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// a / b where d is b's squared magnitude as c_div forms it, Wide{b.re} * b.re + Wide{b.im} * b.im
// (computed once for many quotients by the same divisor).
inline Complex c_div_squared(Complex a, Complex b, Wide d) {
  return {static_cast<double>((Wide{a.re} * b.re + Wide{a.im} * b.im) / d),
          static_cast<double>((Wide{a.im} * b.re - Wide{a.re} * b.im) / d)};
}
inline Complex c_div(Complex a, Complex b) {
  return c_div_squared(a, b, Wide{b.re} * b.re + Wide{b.im} * b.im);
}
inline Complex c_recip(Complex a) {
  const Wide d = Wide{a.re} * a.re + Wide{a.im} * a.im;
  return {static_cast<double>(a.re / d), static_cast<double>(-a.im / d)};
}
inline Complex c_neg(Complex a) { return {-a.re, -a.im}; }
inline double c_abs(Complex a) {
  return static_cast<double>(std::sqrt(Wide{a.re} * a.re + Wide{a.im} * a.im));
}
inline Polar to_polar(Complex z) {
  return {std::hypot(z.re, z.im), std::atan2(z.im, z.re) / RADIANS_PER_DEGREE};
}
