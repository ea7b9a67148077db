// Keyword tables and the abbreviation rule: the capital letters of a keyword must be typed,
// its lowercase rest may be; case does not matter when typing.
#pragma once

// A table is an array of keywords ended by an empty string; a keyword's value is its position.
using KeywordTable = const char* const*;

extern const char* const KW_LIST_KINDS[];       // Elem Freq
extern const char* const KW_ELEMENT_TYPES[];    // ORDER ELEMENT_TYPES: Res ... Trans (11)
extern const char* const KW_SWEEP_TYPES[];      // LIn LOg Single
extern const char* const KW_INPUT_RESPONSES[];  // Z REturn RHo Vswr Mmloss
extern const char* const KW_GAIN_RESPONSES[];   // Gp V Z I Y
extern const char* const KW_OUTPUT_OPTIONS[];   // Ckt Resp Elem Freq Off Touchstone CSv
extern const char* const KW_INFINITY[];         // Inf
extern const char* const KW_PLOT_RESPONSES[];   // Input Gain Output
extern const char* const KW_PLOT_PARTS[];       // Magnitude Angle Real Imaginary Delay Smith
extern const char* const KW_PLOT_PARTS_88[];    // the same without Delay
extern const char* const KW_EMPTY[];            // no keyword: every word is TOK_BAD
extern const char* const KW_PLOT_LIMITS[];      // Auto, where a lower limit may stand
extern const char* const KW_TUNE_SERIES[];      // ORDER TUNE_SERIES: E6 E12 E24 E48 E96 E192 Fine

// The value (1..) of the first keyword that the word matches, or TOK_BAD.
int keyword_match(KeywordTable table, const char* word);
// The keyword at value (1-based), or nullptr when the table has no such position.
const char* keyword_at(KeywordTable table, int value);
