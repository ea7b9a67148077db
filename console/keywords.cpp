// Keyword tables and the abbreviation rule.
#include "console/keywords.h"

#include "console/console.h"

// ORDER LIST_KINDS: the positions are LIST_ELEMENTS and LIST_SWEEPS of circuit/listing.h.
const char* const KW_LIST_KINDS[] = {"Elem", "Freq", ""};
// ORDER ELEMENT_TYPES: the positions are the ElementType codes of circuit/circuit.h.
const char* const KW_ELEMENT_TYPES[] = {"Res",   "Cap",   "Ind",  "Gm",    "Line",  "Ostub",
                                        "Sstub", "XFrmr", "XTal", "Mxtal", "Trans", ""};
// ORDER SWEEP_TYPES: the positions are the SweepKind codes of circuit/circuit.h.
const char* const KW_SWEEP_TYPES[] = {"LIn", "LOg", "Single", ""};
// ORDER INPUT_RESPONSES: the positions are the InputResponse codes of circuit/circuit.h.
const char* const KW_INPUT_RESPONSES[] = {"Z", "REturn", "RHo", "Vswr", "Mmloss", ""};
// ORDER GAIN_RESPONSES: the positions are the GainResponse codes of circuit/circuit.h.
const char* const KW_GAIN_RESPONSES[] = {"Gp", "V", "Z", "I", "Y", ""};
// ORDER OUTPUT_OPTIONS: the positions are the OPTION_ codes of shell/file_commands.cpp.
const char* const KW_OUTPUT_OPTIONS[] = {"Ckt", "Resp",       "Elem", "Freq",
                                         "Off", "Touchstone", "CSv",  ""};
const char* const KW_INFINITY[] = {"Inf", ""};
// ORDER PLOT_RESPONSES: the positions are the PLOT_ codes of results/plot/plot_setup.h.
const char* const KW_PLOT_RESPONSES[] = {"Input", "Gain", "Output", ""};
// ORDER PLOT_PARTS: the positions are the PART_ codes of results/plot/plot_setup.h; the
// earlier edition's table is the same without Delay, so its Smith (Edition::smith_part) is 5.
const char* const KW_PLOT_PARTS[] = {"Magnitude", "Angle", "Real", "Imaginary",
                                     "Delay",     "Smith", ""};
const char* const KW_PLOT_PARTS_88[] = {"Magnitude", "Angle", "Real", "Imaginary", "Smith", ""};
const char* const KW_EMPTY[] = {""};
const char* const KW_PLOT_LIMITS[] = {"Auto", ""};
// ORDER TUNE_SERIES: the positions are the TuneSeries codes of circuit/tuning.h.
const char* const KW_TUNE_SERIES[] = {"E6", "E12", "E24", "E48", "E96", "E192", "Fine", ""};

// Only a..z are folded; every other character stands for itself.
static char fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

// The word matches when it ends where the keyword ends or goes on in lowercase.
static bool matches(const char* keyword, const char* word) {
  int i = 0;
  while (word[i] != '\0' && fold(word[i]) == fold(keyword[i])) ++i;
  if (word[i] != '\0') return false;
  return keyword[i] == '\0' || (keyword[i] >= 'a' && keyword[i] <= 'z');
}

// TOK_BAD when no keyword matches (always for the empty table or an empty word).
int keyword_match(KeywordTable table, const char* word) {
  if (table == nullptr || word == nullptr) return TOK_BAD;
  for (int i = 0; table[i][0] != '\0'; ++i) {
    if (matches(table[i], word)) return i + 1;
  }
  return TOK_BAD;
}

// nullptr for a value below 1 or beyond the last keyword.
const char* keyword_at(KeywordTable table, int value) {
  if (table == nullptr || value < 1) return nullptr;
  for (int i = 0; table[i][0] != '\0'; ++i) {
    if (i + 1 == value) return table[i];
  }
  return nullptr;
}
