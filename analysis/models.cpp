// Element models. Every constant is as the models are defined, to the last digit: the stubs
// use the eight-digit 3.1415926 and 1.5707963, not pi and pi/2.
#include "analysis/models.h"

#include <cmath>

static constexpr double TWO_PI = 6.283185307179586;
static constexpr double PI = 3.141592653589793;
static constexpr double HALF_PI = 1.5707963267948966;
static constexpr double SHORT_PI = 3.1415926;
static constexpr double SHORT_HALF_PI = 1.5707963;
static constexpr double LINE_ANGLE_FLOOR = 0.00001;
static constexpr double LINE_BRIDGE = 1e-7;
static constexpr double STUB_ANGLE_FLOOR = 1e-7;
static constexpr double STUB_CLAMP = -10000000.0;
static constexpr double CAP_Q_EXPONENT = 1.5;

// Y = G between i1 and i2:
//   [ G  -G ]
//   [-G   G ]   with G = 1 / R
void stamp_res(Analysis& a, const Element& e) { stamp_conductance(a, 0, 1, 1 / e.values[0]); }

// Y = j B, B = w C, without Q. With Q (at the frequency fq, if given, Qf = Q (fq / f)^1.5):
//   G = B (Qf / (Qf^2 + 1)) and susceptance G Qf: the capacitance in series with 1 / (w C Qf).
void stamp_cap(Analysis& a, const Element& e) {
  const double b = e.values[0] * a.omega;
  if (e.values[1] == NOT_GIVEN) {
    stamp_susceptance(a, 0, 1, b);
    return;
  }
  const double qf = e.values[2] == NOT_GIVEN
                        ? e.values[1]
                        : e.values[1] * std::pow(e.values[2] / a.frequency, CAP_Q_EXPONENT);
  const double g = b * (qf / (qf * qf + 1));
  stamp_conductance(a, 0, 1, g);
  stamp_susceptance(a, 0, 1, g * qf);
}

// Y = j B, B = -1 / (w L), without Q. With Q: Qf = -Q, or -Q sqrt(f / fq) at the frequency fq;
//   G = B (Qf / (Qf^2 + 1)) (positive) and susceptance G Qf (negative): L in series with
//   w L / |Qf|.
void stamp_ind(Analysis& a, const Element& e) {
  const double b = -1 / (e.values[0] * a.omega);
  if (e.values[1] == NOT_GIVEN) {
    stamp_susceptance(a, 0, 1, b);
    return;
  }
  const double qf =
      e.values[2] == NOT_GIVEN ? -e.values[1] : -e.values[1] * std::sqrt(a.frequency / e.values[2]);
  const double g = b * (qf / (qf * qf + 1));
  stamp_conductance(a, 0, 1, g);
  stamp_susceptance(a, 0, 1, g * qf);
}

// A current g (V1 - V2) into node 3, out of node 4; real parts only:
//           i1   i2
//   i3 [   -g   +g ]
//   i4 [   +g   -g ]
void stamp_gm(Analysis& a, const Element& e) {
  const double g = e.values[0];
  stamp_sub_re(a, 2, 0, g);
  stamp_add_re(a, 3, 0, g);
  stamp_add_re(a, 2, 1, g);
  stamp_sub_re(a, 3, 1, g);
}

double reduce_line_angle(double theta) {
  if (theta < ANGLE_LOOP_PERIODS * TWO_PI) {
    while (theta >= PI) theta = theta - TWO_PI;
    return theta;
  }
  double r = std::fmod(theta, TWO_PI);  // exact
  if (r >= PI) r = r - TWO_PI;          // exact: r and 2 pi are within a factor of two
  return r;
}

double reduce_stub_angle(double theta) {
  if (theta < ANGLE_LOOP_PERIODS * SHORT_PI) {
    while (theta >= SHORT_PI) theta = theta - SHORT_PI;
    return theta;
  }
  return std::fmod(theta, SHORT_PI);
}

// A lossless line of Z0 from node 1 to node 2, both ends to ground, angle theta:
//   [ -j cot(theta) / Z0     +j / (Z0 sin(theta)) ]
//   [ +j / (Z0 sin(theta))   -j cot(theta) / Z0   ]
// plus a bridging conductance 1e-7 Y0 (Y0 = 1 / Z0) between the ends when |theta| is below
// pi/2 + 0.00001.
void stamp_line(Analysis& a, const Element& e) {
  const double z0 = e.values[0];
  double theta = e.values[1] * TWO_PI * a.frequency / e.values[2];
  theta = reduce_line_angle(theta);
  if (std::fabs(theta) < LINE_ANGLE_FLOOR) theta = LINE_ANGLE_FLOOR;
  double tangentAngle = theta;
  double sineAngle = theta;
  if (theta > HALF_PI) {
    double t = PI - theta;
    if (!(t > LINE_ANGLE_FLOOR)) t = LINE_ANGLE_FLOOR;
    tangentAngle = -t;
    sineAngle = t;
  } else if (theta < -HALF_PI) {
    double u = PI + theta;
    if (!(u > LINE_ANGLE_FLOOR)) u = LINE_ANGLE_FLOOR;
    tangentAngle = u;
    sineAngle = -u;
  }
  const double b11 = -1 / (z0 * std::tan(tangentAngle));
  const double b12 = -1 / (z0 * std::sin(sineAngle));
  if (std::fabs(theta) - HALF_PI < LINE_ANGLE_FLOOR) {
    stamp_conductance(a, 0, 1, LINE_BRIDGE * (1 / z0));
  }
  stamp_add_im(a, 0, 0, b11);
  stamp_add_im(a, 1, 1, b11);
  stamp_sub_im(a, 0, 1, b12);
  stamp_sub_im(a, 1, 0, b12);
}

// The susceptance B = -1 / (Z0 tan(theta)) of a stub angle, clamped below the floor.
static double stub_susceptance(double z0, double theta) {
  theta = reduce_stub_angle(theta);
  if (theta < STUB_ANGLE_FLOOR) return STUB_CLAMP / z0;
  return -1 / (z0 * std::tan(theta));
}

// An open stub between node 1 and node 2: j B with B = -1 / (Z0 tan(theta + 1.5707963)),
// about tan(theta) / Z0; -10000000 / Z0 when the reduced angle is below 1e-7.
void stamp_ostub(Analysis& a, const Element& e) {
  const double theta = e.values[1] * TWO_PI * a.frequency / e.values[2] + SHORT_HALF_PI;
  stamp_susceptance(a, 0, 1, stub_susceptance(e.values[0], theta));
}

// A shorted stub between node 1 and node 2: j B with B = -1 / (Z0 tan(theta)), -cot(theta) / Z0.
void stamp_sstub(Analysis& a, const Element& e) {
  const double theta = e.values[1] * TWO_PI * a.frequency / e.values[2];
  stamp_susceptance(a, 0, 1, stub_susceptance(e.values[0], theta));
}

// Coupled windings L1 (nodes 1, 2) and L2 (nodes 3, 4), M = k sqrt(L1 L2), D = (L1 L2 - M^2) w:
// -j/w times the inverse of [[L1, M], [M, L2]]:
//           i1       i2       i3       i4
//   i1 [ -jL2/D   +jL2/D   +jM/D    -jM/D  ]
//   i2 [ +jL2/D   -jL2/D   -jM/D    +jM/D  ]
//   i3 [ +jM/D    -jM/D    -jL1/D   +jL1/D ]
//   i4 [ -jM/D    +jM/D    +jL1/D   -jL1/D ]
void stamp_xfrmr(Analysis& a, const Element& e) {
  const double l1 = e.values[0];
  const double l2 = e.values[1];
  const double m = std::sqrt(l1 * l2) * e.values[2];
  const double d = (l1 * l2 - m * m) * a.omega;
  stamp_susceptance(a, 0, 1, -l2 / d);
  const double b = -m / d;
  stamp_sub_im(a, 0, 2, b);
  stamp_add_im(a, 1, 2, b);
  stamp_add_im(a, 0, 3, b);
  stamp_sub_im(a, 1, 3, b);
  stamp_sub_im(a, 2, 0, b);
  stamp_add_im(a, 3, 0, b);
  stamp_add_im(a, 2, 1, b);
  stamp_sub_im(a, 3, 1, b);
  stamp_susceptance(a, 2, 3, -l1 / d);
}

// A crystal between node 1 and node 2: the motional branch R + j(w Lm - 1 / (w Cm)) in
// parallel with C0: y = 1 / z; G = y.re, B = w C0 + y.im.
void stamp_xtal(Analysis& a, const Element& e) {
  const double w = a.omega;
  const double x = w * e.values[1] - 1 / (w * e.values[0]);
  const Complex y = c_recip({e.values[3], x});
  stamp_conductance(a, 0, 1, y.re);
  stamp_susceptance(a, 0, 1, w * e.values[2] + y.im);
}

// A two-resonator filter from node 1 to node 2 (ground common): z1 = R + jX per resonator,
// Cc from their junction to ground, C0 at each end. z2 = z1 || Cc, s = z2 + z1:
//   [ 1/s + jwC0    (z2/z1)/s   ]
//   [ (z2/z1)/s     1/s + jwC0  ]
void stamp_mxtal(Analysis& a, const Element& e) {
  const double w = a.omega;
  const double x = w * e.values[1] - 1 / (w * e.values[0]);
  const Complex z1 = {e.values[4], x};
  Complex y1 = c_recip(z1);
  y1.im = y1.im + w * e.values[2];
  const Complex z2 = c_recip(y1);
  const Complex s = c_add(z2, z1);
  const Complex q = c_div(z2, z1);
  const Complex yt = c_div(q, s);
  Complex ys = c_recip(s);
  ys.im = ys.im + w * e.values[3];
  stamp_add(a, 0, 0, ys);
  stamp_add(a, 1, 1, ys);
  stamp_add(a, 0, 1, yt);
  stamp_add(a, 1, 0, yt);
}

// A hybrid-pi transistor, base i1, collector i2, emitter i3, with base resistance rb.
// The common-emitter y11 = yA, y12 = yC, y21 = yB, y22 = yD as an indefinite matrix:
//   [ yA            yC            -(yA + yC)              ]
//   [ yB            yD            -(yB + yD)              ]
//   [ -(yA + yB)    -(yC + yD)    (yA + yB) + (yC + yD)   ]
void stamp_trans(Analysis& a, const Element& e) {
  const double w = a.omega;
  const double rb = e.values[4];
  const double gpi = 1 / e.values[0];
  const double bpi = w * e.values[2];
  const double bmu = w * e.values[3];
  const Complex z1 = c_recip({gpi, bpi + bmu});
  const Complex x3 = {z1.re + rb, z1.im};
  const Complex x5 = {e.values[1], -bmu};
  const Complex ya = c_recip(x3);
  const Complex yb = c_div(c_mul(z1, x5), x3);
  Complex yc = {0, 0};
  Complex yd = {0, 0};
  if (bmu == 0) {
    // no feedback, no output admittance
  } else if (rb == 0) {
    yc = {0, -bmu};
    yd = {0, bmu};
  } else {
    const Complex z2 = c_recip({gpi + 1 / rb, bpi});
    const Complex x4 = {z2.re, z2.im - 1 / bmu};
    const Complex wq = c_div(z2, x4);
    yc = {-wq.re / rb, -wq.im / rb};
    yd = c_mul(wq, x5);
    yd.im = yd.im + bmu;
  }
  stamp_add(a, 0, 0, ya);
  stamp_add(a, 0, 1, yc);
  stamp_sub(a, 0, 2, c_add(ya, yc));
  stamp_add(a, 1, 0, yb);
  stamp_add(a, 1, 1, yd);
  stamp_sub(a, 1, 2, c_add(yb, yd));
  stamp_sub(a, 2, 0, c_add(ya, yb));
  stamp_sub(a, 2, 1, c_add(yc, yd));
  stamp_add(a, 2, 2, c_add(c_add(ya, yb), c_add(yc, yd)));
}

void stamped_fields(int type, uint8_t stamped[4]) {
  // Per row field, the column fields as bits: fields 0 and 1 among themselves (two-terminal
  // elements and the line), rows 2 and 3 from columns 0 and 1 (Gm), all four (XFrmr), fields
  // 0..2 among themselves (Trans).
  uint8_t rows[4] = {0, 0, 0, 0};
  switch (type) {
    case EL_RES:
    case EL_CAP:
    case EL_IND:
    case EL_LINE:
    case EL_OSTUB:
    case EL_SSTUB:
    case EL_XTAL:
    case EL_MXTAL: rows[0] = rows[1] = 0x3; break;
    case EL_GM: rows[2] = rows[3] = 0x3; break;
    case EL_XFRMR: rows[0] = rows[1] = rows[2] = rows[3] = 0xF; break;
    case EL_TRANS: rows[0] = rows[1] = rows[2] = 0x7; break;
    default: break;
  }
  for (int r = 0; r < 4; ++r) stamped[r] = rows[r];
}

void prepare_stamps(Analysis& a) {
  const std::vector<Element>& elements = a.circuit->elements;
  a.stamps.clear();
  a.stamps.reserve(elements.size());
  a.modelFirst.clear();
  // Which stamp touches each number of the storage first, in element order.
  const int zero = 2 * a.half * a.size;  // the number after the rows
  std::vector<bool> touched(static_cast<size_t>(zero));
  const auto first_touch = [&](int place) {
    const bool first = !touched[static_cast<size_t>(place)];
    touched[static_cast<size_t>(place)] = true;
    return first;
  };
  for (size_t e = 0; e < elements.size(); ++e) {
    const Element& x = elements[e];
    const ElementNodes& n = a.nodes[e];
    // Whether Q is given does not change within an analysis (TUne steps only given values).
    QuickKind kind = QuickKind::MODEL;
    if (x.type == EL_RES) kind = QuickKind::RESISTOR;
    if (x.type == EL_CAP && x.values[1] == NOT_GIVEN) kind = QuickKind::CAPACITOR;
    if (x.type == EL_IND && x.values[1] == NOT_GIVEN) kind = QuickKind::INDUCTOR;
    QuickStamp q{kind,
                 static_cast<int>(e),
                 x.values,
                 4,
                 {n.at[0][0], n.at[0][1], n.at[1][0], n.at[1][1]},
                 {n.at[0][0], n.at[0][1], n.at[1][0], n.at[1][1]}};
    if (kind == QuickKind::MODEL) {
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          if (((n.stamped[r] >> c) & 1) == 0) continue;
          for (int place : {n.at[r][c], n.at[r][c] + a.half}) {
            if (first_touch(place)) a.modelFirst.push_back(place);
          }
        }
      }
      a.stamps.push_back(q);
      continue;
    }
    // Row and column 0 (ground) are never read: an element to ground changes only the other
    // node's diagonal entry, an element from ground to ground nothing.
    if (n.index[0] == 0 || n.index[1] == 0) {
      q.places = n.index[0] == n.index[1] ? 0 : 1;
      q.place[0] = q.from[0] = n.index[0] == 0 ? n.at[1][1] : n.at[0][0];
    }
    const int part = kind == QuickKind::RESISTOR ? 0 : a.half;
    for (int p = 0; p < q.places; ++p) {
      if (first_touch(q.place[p] + part)) q.from[p] = zero - part;
    }
    a.stamps.push_back(q);
  }
}

// +v on the diagonal entries, -v on the others, in stamp_conductance's order; an element to
// ground only on its node's diagonal entry. The first stamp of a number adds to +0 (see
// QuickStamp::from; its number need not hold zero then: see clear_and_stamp).
__attribute__((always_inline)) static inline void stamp_quick(double* base, const QuickStamp& q,
                                                              double v) {
  const int* place = q.place;
  const int* from = q.from;
  if (q.places == 4) {
    base[place[0]] = base[from[0]] + v;
    base[place[1]] = base[from[1]] - v;
    base[place[2]] = base[from[2]] - v;
    base[place[3]] = base[from[3]] + v;
  } else if (q.places == 1) {
    base[place[0]] = base[from[0]] + v;
  }
}

// stamp_res, and stamp_cap and stamp_ind without Q, at the element's places.
void stamp_elements(Analysis& a) {
  double* const re = a.base;
  double* const im = a.base + a.half;
  const double omega = a.omega;
  const Element* elements = a.circuit->elements.data();
  for (const QuickStamp& q : a.stamps) {
    const double* v = q.values;
    switch (q.kind) {
      case QuickKind::RESISTOR: stamp_quick(re, q, 1 / v[0]); break;
      case QuickKind::CAPACITOR: stamp_quick(im, q, v[0] * omega); break;
      case QuickKind::INDUCTOR: stamp_quick(im, q, -1 / (v[0] * omega)); break;
      case QuickKind::MODEL:
        stamp_select(a, static_cast<size_t>(q.element));
        stamp_element(a, elements[q.element]);
        break;
    }
  }
}

void stamp_elements_pair(Analysis& a, Analysis& b) {
  double* const re = a.base;
  double* const im = a.base + a.half;
  double* const re2 = b.base;
  double* const im2 = b.base + b.half;
  const double omega = a.omega;
  const double omega2 = b.omega;
  const Element* elements = a.circuit->elements.data();
  for (const QuickStamp& q : a.stamps) {
    const double* v = q.values;
    switch (q.kind) {
      case QuickKind::RESISTOR: {
        const double g = 1 / v[0];
        stamp_quick(re, q, g);
        stamp_quick(re2, q, g);
        break;
      }
      case QuickKind::CAPACITOR:
        stamp_quick(im, q, v[0] * omega);
        stamp_quick(im2, q, v[0] * omega2);
        break;
      case QuickKind::INDUCTOR:
        stamp_quick(im, q, -1 / (v[0] * omega));
        stamp_quick(im2, q, -1 / (v[0] * omega2));
        break;
      case QuickKind::MODEL:
        stamp_select(a, static_cast<size_t>(q.element));
        stamp_element(a, elements[q.element]);
        stamp_select(b, static_cast<size_t>(q.element));
        stamp_element(b, elements[q.element]);
        break;
    }
  }
}

void stamp_element(Analysis& a, const Element& e) {
  switch (e.type) {
    case EL_RES: stamp_res(a, e); break;
    case EL_CAP: stamp_cap(a, e); break;
    case EL_IND: stamp_ind(a, e); break;
    case EL_GM: stamp_gm(a, e); break;
    case EL_LINE: stamp_line(a, e); break;
    case EL_OSTUB: stamp_ostub(a, e); break;
    case EL_SSTUB: stamp_sstub(a, e); break;
    case EL_XFRMR: stamp_xfrmr(a, e); break;
    case EL_XTAL: stamp_xtal(a, e); break;
    case EL_MXTAL: stamp_mxtal(a, e); break;
    case EL_TRANS: stamp_trans(a, e); break;
    default: break;
  }
}
