// Output lines and number formats: listings and tables are built field by field in out_line,
// each field right-justified, and written to the screen, the printer or a file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"

constexpr int OUT_LINE_MAX = 133;

// Where emit_line writes: the screen, or an open file (a circuit file, a copy, the printer).
struct OutStream {
  std::FILE* file = nullptr;  ///< nullptr: the screen
};
constexpr OutStream SCREEN{};

// The fields of a line assembled in place and added to out_line in one piece by put_fields:
// the same characters as the put_ functions one by one, within the same 133 columns.
struct LineFields {
  char text[OUT_LINE_MAX + 48];  // room past the 133 columns for a short field copied whole
  int used = 0;
};
void field_si(LineFields& f, int width, int decimals, double value);
void field_fixed(LineFields& f, int width, int decimals, double value);
void field_text(LineFields& f, int width, std::string_view text);
void put_fields(Console& c, const LineFields& f);
void put_fields(Console& c, std::string_view formed);  // fields formed before, as one text

void put_si(Console& c, int width, int decimals, double value);
void put_fixed(Console& c, int width, int decimals, double value);
void put_int(Console& c, int width, int value);
void put_text(Console& c, int width, std::string_view text);
void put_keyword(Console& c, int width, KeywordTable table, int value);
// Writes out_line and a line end (CR LF) to the stream, and to the screen too when echo is set
// and the stream is not the screen; then empties out_line.
void emit_line(Console& c, OutStream stream, bool echo);

// Fixed point with the given number of decimals, a blank or "-" in front. Any double is safe.
std::string format_fixed(int decimals, double value);
// Mantissa in fixed point followed by one letter of "afpnum kMGT".
std::string format_si(int decimals, double value);
// The shortest text that the number reader turns back into exactly this double: a mantissa with
// the multiplier letter that puts it in 1 to 999 where one does ("4.7k", "10p", "1u"), else the
// plain or exponent form ("0", "1.5e-20"). Any double is safe.
std::string format_typed(double value);
// Today's date as month/day/year, fixed at its first use (SOURCE_DATE_EPOCH overrides the clock).
const std::string& date_text(Console& c);
// Blanks in front until the text is width characters; a longer text stays as it is.
void right_justify(std::string* text, int width);

// The one rule for the text of titles and element names, which go to the screen and into circuit
// files as they stand: the bytes below 32, 127 and 255 are control characters (they would drive
// the terminal, and a Ctrl-Z or a 255 ends a circuit file for the reader). Typed titles and
// titles and names read from a file have them blanked; a typed name that holds one is refused.
bool is_control_character(char ch);
// The text with every control character replaced by a blank.
void blank_control_characters(std::string* text);
