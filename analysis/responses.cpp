// Responses of one frequency point.
#include "analysis/responses.h"

#include <cmath>

// The quantity itself when it is finite; undefined otherwise.
static Polar defined(Polar p) {
  if (std::isfinite(p.value) && std::isfinite(p.angle)) return p;
  return {NOT_GIVEN, NOT_GIVEN};
}

Polar reflection(Complex z, Termination t) {
  const double r = 1 / t.conductance;
  // With a conductance of 0.02, r is 50, so z = 100 gives 50 / 150, a reflection of 1/3 at angle
  // 0.
  return to_polar(c_div({z.re - r, z.im}, {z.re + r, z.im}));
}

Polar port_response(int inputResponse, Complex z, Termination t) {
  if (inputResponse == INPUT_Z) return defined(to_polar(z));
  Polar p = defined(reflection(z, t));
  // Leaves before the arithmetic below can treat the NOT_GIVEN marker as a reflection magnitude.
  if (polar_undefined(p)) return p;
  const double rho = p.value;
  if (inputResponse == INPUT_VSWR) {
    p.value = vswr_of(rho);
  } else if (inputResponse == INPUT_MMLOSS) {
    // A rho of 0.6 gives 0.8; above 1 the root would be not a number.
    p.value = rho > 1.0 ? NOT_GIVEN : std::sqrt(1 - rho * rho);
  }
  // The angle is still the reflection's, and any other selection keeps rho itself as the value.
  return p;
}

Polar gain_response(const TwoPort& t, int gainResponse, double gs, double gl) {
  switch (gainResponse) {
    case GAIN_GP: {
      // This is the negated loaded determinant, so this case needs no c_neg, unlike the others.
      const Complex d = c_sub(t.p, c_mul(t.y11s, t.y22l));
      Polar g = defined(to_polar(c_div(t.y21, d)));
      if (polar_undefined(g)) return g;
      g.value = std::sqrt(gs * gl) * 2.0 * g.value;
      // Checked again because the scaling itself can overflow or take the root of a negative
      // product.
      return defined(g);
    }
    case GAIN_V: return defined(to_polar(c_neg(c_div(t.y21, t.y22l))));
    case GAIN_Z: {
      const Complex det = c_sub(c_mul(t.y11, t.y22), t.p);
      const Complex loaded = c_add(det, {t.y11.re * gl, t.y11.im * gl});
      return defined(to_polar(c_neg(c_div(t.y21, loaded))));
    }
    case GAIN_I: {
      const Complex det = c_sub(c_mul(t.y11, t.y22), t.p);
      // The Z case's denominator divided by gl, so the result is that response times gl.
      const Complex scaled = c_add({det.re / gl, det.im / gl}, t.y11);
      return defined(to_polar(c_neg(c_div(t.y21, scaled))));
    }
    // The GAIN_V quotient with its numerator scaled by gl.
    case GAIN_Y: return defined(to_polar(c_neg(c_div({t.y21.re * gl, t.y21.im * gl}, t.y22l))));
    default: return {NOT_GIVEN, NOT_GIVEN};
  }
}

PointResult compute_responses(const TwoPort& port, const Circuit& circuit, double frequency) {
  PointResult r;
  r.frequency = frequency;
  r.port = port;
  r.input = port_response(circuit.inputResponse, port.zin, circuit.source);
  r.output = port_response(circuit.inputResponse, port.zout, circuit.load);
  r.gain = gain_response(port, circuit.gainResponse, circuit.source.conductance,
                         circuit.load.conductance);
  return r;
}
