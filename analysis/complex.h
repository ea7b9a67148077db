// Complex arithmetic of the engine and the polar form in which responses leave it.
// The formulas are fixed: textbook quotient, no scaling, each component computed once.
#pragma once

#include <cmath>

struct Complex {
  double re;
  double im;
};

struct Polar {
  double value;  ///< magnitude, or a quantity derived from it (VSWR, mismatch factor)
  double angle;  ///< degrees, -180..180
};

inline constexpr double DEG_PER_RAD_DIVISOR = 0.017453292519943295;  // pi / 180

inline Complex c_add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex c_sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex c_mul(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex c_div(Complex a, Complex b) {
  double d = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline Complex c_recip(Complex a) {
  double d = a.re * a.re + a.im * a.im;
  return {a.re / d, -a.im / d};
}
inline Complex c_neg(Complex a) { return {-a.re, -a.im}; }
inline double c_abs(Complex a) { return std::sqrt(a.re * a.re + a.im * a.im); }
inline Polar to_polar(Complex z) {
  return {std::hypot(z.re, z.im), std::atan2(z.im, z.re) / DEG_PER_RAD_DIVISOR};
}
