// Tests of the keyword tables and the abbreviation rule.
#include "console/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

// Checks how typed words become 1-based keyword positions and how positions lead back to keywords.
// Hand-written rows drive keyword_match through abbreviations, near misses and words that several
// keywords could take. A loop over the tables themselves then feeds full spellings back in, and
// keyword_at is compared with expected lists, including the positions just outside each table. The
// last test reaches the plot tables through the two editions instead of directly. The tests share
// no changing state and can run in any order, but inserting or moving a keyword shifts the numbers
// expected here.
struct MatchCase {
  const char* table_name;
  KeywordTable table;
  const char* word;
  // A 1-based position, or TOK_BAD when the word must be refused.
  int expected;
};

// Row order within a table has no effect, but keyword order does: "c" gives 1 because Ckt comes
// before CSv and its "kt" is optional, while "cs" fails on the k of Ckt and goes on to 7. "X" is
// refused because both XFrmr and XTal need a second capital. A digit is as compulsory as a
// capital, so "E1" stops short of E12 and E192.
TEST(KeywordMatch, AbbreviationsAndFirstMatchInEveryTable) {
  const MatchCase cases[] = {
      // list kinds
      {"list kinds", KW_LIST_KINDS, "e", 1},
      {"list kinds", KW_LIST_KINDS, "freq", 2},
      {"list kinds", KW_LIST_KINDS, "frequency", TOK_BAD},
      // element types
      {"element types", KW_ELEMENT_TYPES, "r", 1},
      {"element types", KW_ELEMENT_TYPES, "c", 2},
      {"element types", KW_ELEMENT_TYPES, "i", 3},
      {"element types", KW_ELEMENT_TYPES, "g", 4},
      {"element types", KW_ELEMENT_TYPES, "l", 5},
      {"element types", KW_ELEMENT_TYPES, "o", 6},
      {"element types", KW_ELEMENT_TYPES, "s", 7},
      {"element types", KW_ELEMENT_TYPES, "XF", 8},
      {"element types", KW_ELEMENT_TYPES, "xfrmr", 8},
      {"element types", KW_ELEMENT_TYPES, "X", TOK_BAD},
      {"element types", KW_ELEMENT_TYPES, "xt", 9},
      {"element types", KW_ELEMENT_TYPES, "m", 10},
      {"element types", KW_ELEMENT_TYPES, "t", 11},
      // sweep types
      {"sweep types", KW_SWEEP_TYPES, "li", 1},
      {"sweep types", KW_SWEEP_TYPES, "lo", 2},
      {"sweep types", KW_SWEEP_TYPES, "l", TOK_BAD},
      {"sweep types", KW_SWEEP_TYPES, "s", 3},
      // input responses
      {"input responses", KW_INPUT_RESPONSES, "Z", 1},
      {"input responses", KW_INPUT_RESPONSES, "R", TOK_BAD},
      {"input responses", KW_INPUT_RESPONSES, "re", 2},
      {"input responses", KW_INPUT_RESPONSES, "rh", 3},
      {"input responses", KW_INPUT_RESPONSES, "v", 4},
      {"input responses", KW_INPUT_RESPONSES, "m", 5},
      // gain responses
      {"gain responses", KW_GAIN_RESPONSES, "g", 1},
      {"gain responses", KW_GAIN_RESPONSES, "v", 2},
      {"gain responses", KW_GAIN_RESPONSES, "Z", 3},
      {"gain responses", KW_GAIN_RESPONSES, "i", 4},
      {"gain responses", KW_GAIN_RESPONSES, "y", 5},
      {"gain responses", KW_GAIN_RESPONSES, "yy", TOK_BAD},
      // output options
      {"output options", KW_OUTPUT_OPTIONS, "c", 1},
      {"output options", KW_OUTPUT_OPTIONS, "R", 2},
      {"output options", KW_OUTPUT_OPTIONS, "e", 3},
      {"output options", KW_OUTPUT_OPTIONS, "f", 4},
      {"output options", KW_OUTPUT_OPTIONS, "off", 5},
      {"output options", KW_OUTPUT_OPTIONS, "t", 6},
      {"output options", KW_OUTPUT_OPTIONS, "Touch", 6},
      {"output options", KW_OUTPUT_OPTIONS, "cs", 7},
      {"output options", KW_OUTPUT_OPTIONS, "CSV", 7},
      {"output options", KW_OUTPUT_OPTIONS, "ck", 1},
      // infinity, plot responses, plot quantities
      {"infinity", KW_INFINITY, "i", 1},
      {"infinity", KW_INFINITY, "INF", 1},
      {"infinity", KW_INFINITY, "infinity", TOK_BAD},
      {"plot responses", KW_PLOT_RESPONSES, "i", 1},
      {"plot responses", KW_PLOT_RESPONSES, "g", 2},
      {"plot responses", KW_PLOT_RESPONSES, "o", 3},
      {"plot parts", KW_PLOT_PARTS, "m", 1},
      {"plot parts", KW_PLOT_PARTS, "a", 2},
      {"plot parts", KW_PLOT_PARTS, "r", 3},
      {"plot parts", KW_PLOT_PARTS, "i", 4},
      {"plot parts", KW_PLOT_PARTS, "d", 5},
      {"plot parts 88", KW_PLOT_PARTS_88, "imag", 4},
      {"plot parts 88", KW_PLOT_PARTS_88, "d", TOK_BAD},
      {"plot parts 88", KW_PLOT_PARTS_88, "delay", TOK_BAD},
      // the empty table takes nothing
      {"tune series", KW_TUNE_SERIES, "e24", 3},
      {"tune series", KW_TUNE_SERIES, "E1", TOK_BAD},
      {"tune series", KW_TUNE_SERIES, "e192", 6},
      {"tune series", KW_TUNE_SERIES, "f", 7},
      {"empty", KW_EMPTY, "a", TOK_BAD},
      {"empty", KW_EMPTY, "QUIT", TOK_BAD},
  };
  for (const MatchCase& k : cases) {
    // All rows share one expectation, so the trace is what tells which table and word failed.
    SCOPED_TRACE(std::string(k.table_name) + ": \"" + k.word + "\"");
    EXPECT_EQ(keyword_match(k.table, k.word), k.expected);
  }
}

// Fails if an earlier keyword takes a later one's full spelling, which would leave the later one
// unreachable by its own name.
TEST(KeywordMatch, EveryKeywordMatchesItselfInAnyCase) {
  const KeywordTable tables[] = {KW_LIST_KINDS,      KW_ELEMENT_TYPES,  KW_SWEEP_TYPES,
                                 KW_INPUT_RESPONSES, KW_GAIN_RESPONSES, KW_OUTPUT_OPTIONS,
                                 KW_INFINITY,        KW_PLOT_RESPONSES, KW_PLOT_PARTS,
                                 KW_PLOT_PARTS_88,   KW_PLOT_LIMITS};
  for (KeywordTable table : tables) {
    // Walks to the empty string that ends the table, so a keyword added to a listed table is
    // covered without an edit here.
    for (int i = 0; table[i][0] != '\0'; ++i) {
      SCOPED_TRACE(table[i]);
      std::string lower = table[i];
      std::string upper = table[i];
      for (char& ch : lower) ch = static_cast<char>(ch | 0x20);
      // Setting or clearing bit 0x20 changes case for letters only. Clearing it turns the digit
      // '6' (0x36) into 0x16, so tables with digits, such as KW_TUNE_SERIES, cannot go through
      // this loop.
      for (char& ch : upper) ch = static_cast<char>(ch & ~0x20);
      EXPECT_EQ(keyword_match(table, lower.c_str()), i + 1);
      EXPECT_EQ(keyword_match(table, upper.c_str()), i + 1);
    }
  }
}

TEST(KeywordTables, HoldTheirKeywordsInOrder) {
  struct Case {
    const char* name;
    KeywordTable table;
    // The vector knows its own length, so these lists carry no closing empty string.
    std::vector<std::string> keywords;
  };
  const Case cases[] = {
      {"list kinds", KW_LIST_KINDS, {"Elem", "Freq"}},
      {"element types",
       KW_ELEMENT_TYPES,
       {"Res", "Cap", "Ind", "Gm", "Line", "Ostub", "Sstub", "XFrmr", "XTal", "Mxtal", "Trans"}},
      {"sweep types", KW_SWEEP_TYPES, {"LIn", "LOg", "Single"}},
      {"input responses", KW_INPUT_RESPONSES, {"Z", "REturn", "RHo", "Vswr", "Mmloss"}},
      {"gain responses", KW_GAIN_RESPONSES, {"Gp", "V", "Z", "I", "Y"}},
      {"output options",
       KW_OUTPUT_OPTIONS,
       {"Ckt", "Resp", "Elem", "Freq", "Off", "Touchstone", "CSv"}},
      {"infinity", KW_INFINITY, {"Inf"}},
      {"plot responses", KW_PLOT_RESPONSES, {"Input", "Gain", "Output"}},
      {"plot parts", KW_PLOT_PARTS, {"Magnitude", "Angle", "Real", "Imaginary", "Delay", "Smith"}},
      {"plot parts 88", KW_PLOT_PARTS_88, {"Magnitude", "Angle", "Real", "Imaginary", "Smith"}},
      {"empty", KW_EMPTY, {}},
      {"plot limits", KW_PLOT_LIMITS, {"Auto"}},
      {"tune series", KW_TUNE_SERIES, {"E6", "E12", "E24", "E48", "E96", "E192", "Fine"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int n = static_cast<int>(k.keywords.size());
    for (int v = 1; v <= n; ++v) {
      // A fatal check, because the next line compares the pointer with a std::string and must not
      // be given null. A failure ends the whole test, later tables included.
      ASSERT_NE(keyword_at(k.table, v), nullptr);
      // Compares characters exactly, capitals included, since the capitals decide which letters
      // must be typed. For the sweep types, v = 2 is checked against keywords[1], "LOg".
      EXPECT_EQ(keyword_at(k.table, v), k.keywords[static_cast<size_t>(v - 1)]);
    }
    // Catches a table longer than its list. For KW_EMPTY n is 0, the loop above does not run, and
    // this asks for position 1.
    EXPECT_EQ(keyword_at(k.table, n + 1), nullptr);
    EXPECT_EQ(keyword_at(k.table, 0), nullptr);
    EXPECT_EQ(keyword_at(k.table, -1), nullptr);
  }
}

TEST(KeywordMatch, EditionsCarryTheirOwnPlotParts) {
  EXPECT_EQ(keyword_match(EDITION_FERROLAN.plot_parts, "delay"), 5);
  EXPECT_EQ(keyword_match(EDITION_FERROLAN88.plot_parts, "delay"), TOK_BAD);
  // Smith is the last part of each edition, so its code differs between them.
  for (const Edition* e : {&EDITION_FERROLAN, &EDITION_FERROLAN88}) {
    SCOPED_TRACE(e->program);
    // "s" finds Smith at 6 in KW_PLOT_PARTS and at 5 in KW_PLOT_PARTS_88, so smith_part has to
    // change along with the table.
    EXPECT_EQ(keyword_match(e->plot_parts, "s"), e->smith_part);
    // Proves that Smith is last only together with the line above, as keyword_at gives nullptr for
    // any position past the end.
    EXPECT_EQ(keyword_at(e->plot_parts, e->smith_part + 1), nullptr);
  }
}
