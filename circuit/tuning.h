// Tuning: the standard value series a value steps through, and the fields of each element type
// that can be tuned, each with the range element entry accepts for it.
#pragma once

#include <string>

#include "circuit/circuit.h"

// ORDER TUNE_SERIES: the codes are the positions in KW_TUNE_SERIES.
enum TuneSeries : int {
  SERIES_E6 = 1,
  SERIES_E12,
  SERIES_E24,
  SERIES_E48,
  SERIES_E96,
  SERIES_E192,
  SERIES_FINE
};
constexpr int SERIES_DEFAULT = SERIES_E24;
constexpr double TUNE_FINE_FACTOR = 1.01;  // one Fine step: times or divided by 1.01
constexpr int TUNE_FIELDS_MAX = 5;         // value slots of an element

// The members of an E series within one decade as three-digit numbers 100..999, ascending (E24's
// 4.7 is 470); nullptr with *count 0 for Fine or a code outside the table.
const int* series_members(int series, int* count);
// The value a member stands for in the decade 10^exponent (470 in the decade -12 is 4.7p): the
// same double as the number reader gives for the member typed with its multiplier letter.
double series_value(int member, int exponent);
// The next value of the series above v (up) or below it (down); a value within a millionth of a
// member counts as that member, one between two members goes to the neighbour first, and the
// decades carry on (E24: 9.1 up is 10). Fine: v times or divided by 1.01. v is positive and
// finite; anything else is returned unchanged.
double series_step(int series, double v, bool up);
// v times ten (up) or divided by ten; a member of the series gives that member a decade on.
double series_decade(int series, double v, bool up);

// One value of an element that the keys change.
struct TuneField {
  int slot = 0;              ///< its place in Element::values
  const char* name = "";     ///< as the page names it: "C", "Q", "Lm", ...
  double low = 0, high = 0;  ///< the range element entry accepts, both included
  const char* message = "";  ///< entry's message for a value outside it
};

// The tunable fields of a type in the order of its values (node numbers and the name are not
// tuned); the count, 0 for a type outside 1..11. The ranges are element entry's own.
int tune_fields(int type, TuneField fields[TUNE_FIELDS_MAX]);
// False when the field is not offered for this element now: a Cap's or an Ind's Q frequency
// while its Q is not given (the analysis would not use it).
bool tune_field_offered(const Element& e, const TuneField& f);
// True when keys can step the value: positive and finite. A value that is zero, not given or of
// the wrong sign is changed only by a typed one.
bool tune_steppable(double value);

// What a key does to the value.
enum class TuneMove { UP, DOWN, DECADE_UP, DECADE_DOWN };
// The value after the move, kept within the field's range: a step that would leave it stops on
// the limit, and a value on (or beyond) that limit does not move further. False when the value
// does not change (not steppable, or already at the limit).
bool tune_move(const TuneField& f, int series, TuneMove move, double value, double* out);
// A typed value for the field, read as element entry reads it (multiplier letters and small
// expressions): "" when it is accepted into *out, else the message to show (the field's entry
// message, or "Illegal Format" for anything after the number).
std::string tune_typed(const TuneField& f, const std::string& text, double* out);
