// Tests of the complex arithmetic and the polar form.
#include "analysis/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine_circuits.h"

TEST(ComplexArithmetic, ProductQuotientAndReciprocal) {
  const Complex j = {0, 1};
  const Complex jj = c_mul(j, j);
  EXPECT_EQ(jj.re, -1.0);
  EXPECT_EQ(jj.im, 0.0);
  const Complex q = c_div({1, 0}, j);
  EXPECT_EQ(q.re, 0.0);
  EXPECT_EQ(q.im, -1.0);
  const Complex r = c_recip({0, 2});
  EXPECT_EQ(r.re, 0.0);
  EXPECT_EQ(r.im, -0.5);
  const Complex s = c_sub(c_add({1, 2}, {3, 4}), c_neg({5, 6}));
  EXPECT_EQ(s.re, 9.0);
  EXPECT_EQ(s.im, 12.0);
}

TEST(ComplexArithmetic, ProductsAreRoundedOneByOne) {
  // x*x - x*x is exactly 0 with each product rounded to a double; a fused multiply-add, or a
  // wider product, would leave the 2^-60 that the rounding of x*x drops.
  const double x = 1 + std::ldexp(1.0, -30);
  const Complex p = c_mul({x, x}, {x, x});
  EXPECT_TRUE(same_bits(p.re, 0.0));
  EXPECT_EQ(p.im, 2 * (x * x));
}

TEST(ComplexArithmetic, QuotientIsTheTextbookFormOverTheWideFormat) {
  // 0.04 / 0.0004: through doubles the textbook quotient (0.04 * 0.0004) / (0.0004 * 0.0004)
  // is 100.00000000000001; in the wide format it is 100.
  const Complex q = c_div({0.04, 0}, {0.0004, 0});
  EXPECT_EQ(q.re, 100.0);
  EXPECT_EQ(q.im, 0.0);
  // Squared magnitudes beyond the double range neither overflow nor vanish.
  const Complex big = c_div({1, 1}, {1e200, 1e200});
  EXPECT_EQ(big.re, 1e-200);
  EXPECT_EQ(big.im, 0.0);
  const Complex tiny = c_div({1e-200, 0}, {1e-200, 0});
  EXPECT_EQ(tiny.re, 1.0);
  EXPECT_DOUBLE_EQ(c_recip({1e-300, 0}).re, 1e300);
  // A zero divisor is not tested: the result is not a number.
  const Complex z = c_recip({0, 0});
  EXPECT_TRUE(std::isnan(z.re));
  const Complex w = c_div({1, 0}, {0, 0});
  EXPECT_FALSE(std::isfinite(w.re));
}

TEST(ComplexArithmetic, MagnitudeForThePivotChoice) { EXPECT_EQ(c_abs({3, 4}), 5.0); }

TEST(PolarForm, ValueAndAngleInDegrees) {
  struct Case {
    Complex z;
    double value;
    double angle;
  };
  const Case cases[] = {
      {{-1, 0}, 1, 180}, {{-1, -0.0}, 1, -180}, {{0, -2}, 2, -90}, {{3, 4}, 5, 53.13010235415598},
      {{0, 0}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.z.re << "," << k.z.im);
    const Polar p = to_polar(k.z);
    EXPECT_EQ(p.value, k.value);
    EXPECT_EQ(p.angle, k.angle);
  }
}
