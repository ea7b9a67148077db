// Element models: the admittances each element kind adds to the nodal matrix at one frequency,
// stamped between the node fields 0..3 of the element being stamped (stamp_select).
#pragma once

#include "analysis/matrix.h"

// Adds the element's admittances at a.frequency by the model of its type; a type outside
// 1..11 adds nothing. Zero divisors are not tested: they stamp infinities or not-a-numbers.
void stamp_element(Analysis& a, const Element& e);
// The elements' QuickStamp records, once per analysis (allocate_matrix).
void prepare_stamps(Analysis& a);
// Every element stamped at a.frequency, in list order: the same operations on the same entries
// as stamp_element.
void stamp_elements(Analysis& a);
// The same for two work areas allocated for one circuit (b as pair_area makes it) at once: each
// at its own frequency, the same operations in the same order on each as stamp_elements.
void stamp_elements_pair(Analysis& a, Analysis& b);
// The entries an element type stamps whatever its values and the frequency: for each row field
// r, bit c of stamped[r] is set when the type writes the entry of column field c.
void stamped_fields(int type, uint8_t stamped[4]);

void stamp_res(Analysis& a, const Element& e);
void stamp_cap(Analysis& a, const Element& e);
void stamp_ind(Analysis& a, const Element& e);
void stamp_gm(Analysis& a, const Element& e);
void stamp_line(Analysis& a, const Element& e);
void stamp_ostub(Analysis& a, const Element& e);
void stamp_sstub(Analysis& a, const Element& e);
void stamp_xfrmr(Analysis& a, const Element& e);
void stamp_xtal(Analysis& a, const Element& e);
void stamp_mxtal(Analysis& a, const Element& e);
void stamp_trans(Analysis& a, const Element& e);

// Periods subtracted one at a time up to this many; a larger angle is reduced in one exact
// step, the remainder by the same period.
constexpr double ANGLE_LOOP_PERIODS = 1024.0;

// A line's angle (radians, from 0 up) brought into [-pi, pi) by whole periods of 2 pi.
// Not finite stays not a number.
double reduce_line_angle(double theta);
// A stub's angle brought below 3.1415926 by whole periods of 3.1415926.
double reduce_stub_angle(double theta);
