// Responses: the input, gain and output quantities of one frequency, from the reduced two-port
// and the terminations, in the polar form in which they leave the engine.
#pragma once

#include "analysis/complex.h"
#include "analysis/matrix.h"
#include "circuit/circuit.h"

// The per-frequency record handed to the consumer; overwritten at every point.
// A quantity without a finite value is {NOT_GIVEN, NOT_GIVEN}. A VSWR beyond its limit, or a
// mismatch factor of a reflection above 1, is NOT_GIVEN with the reflection's angle.
struct PointResult {
  double frequency;  ///< hertz
  Polar input;       ///< the selected input response at the source port
  Polar gain;        ///< the selected gain response
  Polar output;      ///< the input-response quantity at the load port
  TwoPort port;      ///< the reduced two-port the responses were computed from
};

// Reflections above this magnitude have no VSWR (0.98 itself has one, 99).
constexpr double VSWR_REFLECTION_LIMIT = 0.98;

// The VSWR of a reflection magnitude; NOT_GIVEN above VSWR_REFLECTION_LIMIT.
inline double vswr_of(double rho) {
  return rho > VSWR_REFLECTION_LIMIT ? NOT_GIVEN : (1 + rho) / (1 - rho);
}
// (z - R) / (z + R) in polar form, R = 1 / the termination's conductance. Not guarded: an
// infinite R or z = -R gives infinities or not-a-numbers.
Polar reflection(Complex z, Termination t);
// Whether a polar quantity is the undefined {NOT_GIVEN, NOT_GIVEN}.
inline bool polar_undefined(Polar p) { return p.angle == NOT_GIVEN; }
// Input-response quantity `inputResponse` (1 Z .. 5 Mmloss) of a port impedance against the
// port's termination; undefined when it has no finite value.
Polar port_response(int inputResponse, Complex z, Termination t);
// Gain response `gainResponse` (1 Gp .. 5 Y) of the two-port between source conductance gs and
// load conductance gl; undefined when it has no finite value (and for a selection outside 1..5).
Polar gain_response(const TwoPort& t, int gainResponse, double gs, double gl);
// The three responses selected in the circuit, from the two-port at this frequency. Every
// quantity that comes out infinite or not a number is returned undefined.
PointResult compute_responses(const TwoPort& port, const Circuit& circuit, double frequency);
