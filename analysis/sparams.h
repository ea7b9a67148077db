// S-parameters of the analysed two-port on real references, and the stability and gain figures
// that follow from them.
#pragma once

#include "analysis/complex.h"
#include "analysis/matrix.h"  // TwoPort

// The scattering matrix of power waves on a real reference at each port.
struct SParams {
  bool defined;  ///< false where a reference is infinite or zero, or a value is not finite
  Complex s11;   ///< reflection at port 1 (the source node), port 2 terminated in its reference
  Complex s21;   ///< forward transmission
  Complex s12;   ///< reverse transmission
  Complex s22;   ///< reflection at port 2 (the load node)
};

// The S-parameters of the network's own two-port (t.y11 .. t.y22, without the terminations)
// referenced to conductance g1 at port 1 and g2 at port 2. With D = (y11 + g1)(y22 + g2) - p:
//   S11 = ((g1 - y11)(y22 + g2) + p) / D        S21 = -2 sqrt(g1 g2) y21 / D
//   S22 = ((g2 - y22)(y11 + g1) + p) / D        S12 = -2 sqrt(g1 g2) y12 / D
// On the circuit's terminations S11 is the RHo input response, S22 the output one and S21 the
// Gp gain as a complex ratio. Undefined when g1 or g2 is 0 (an infinite reference) or not
// finite (a zero one), or when any value comes out infinite or not a number.
SParams s_parameters(const TwoPort& t, double g1, double g2);

// Stability and gain of a two-port from its S-parameters. A figure without a finite value
// (a unilateral two-port has no K and no MSG) is NOT_GIVEN.
struct Stability {
  double k;          ///< Rollett's K = (1 - |S11|^2 - |S22|^2 + |delta|^2) / (2 |S12 S21|)
  double delta;      ///< |delta| = |S11 S22 - S12 S21|
  double mu;         ///< load side: (1 - |S11|^2) / (|S22 - delta conj(S11)| + |S12 S21|)
  double muPrime;    ///< source side: (1 - |S22|^2) / (|S11 - delta conj(S22)| + |S12 S21|)
  double maxGainDb;  ///< MAG when unconditionally stable (K > 1, |delta| < 1), else MSG, dB
  bool available;    ///< true: maxGainDb is the MAG; false: the MSG |S21 / S12|
};

// All NOT_GIVEN when s is undefined.
Stability stability(const SParams& s);
