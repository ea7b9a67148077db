/*
 * Holds the reference, the keyword tables, the message literals in the sources and the two
 * generated documents to one another, so that a change to one without the others fails a test.
 * Some tests go through the keyword tables and look each word up as Help would, or search for it
 * in the rendered text. Others make the man page part and the Markdown anew in memory and compare
 * them with the files under FERROLAN_SOURCE_DIR. The last one scans the .cpp files line by line
 * for messages and compares that set with REF_MESSAGES in both directions. The tests share no
 * changing state and write no files, so their order does not matter.
 */
#include "shell/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/keywords.h"
#include "shell/commands.h"
#include "shell/reference_files.h"

namespace {

// Reads in binary, so line ends reach the comparisons byte for byte. A file that cannot be opened
// gives an empty string, not an error; a caller that depends on the file has to notice that
// itself.
std::string source_file(const std::string& path) {
  std::ifstream in(std::string(FERROLAN_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ends each line with a newline, so the last word of one line and the first of the next cannot run
// together and hide from has_word.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Only ASCII letters count as part of a word. Digits do not, so has_word finds `Z` in `Z0`.
bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// The word as it is written, not inside a longer word.
bool has_word(const std::string& text, const std::string& word) {
  // An occurrence inside a longer word does not end the search: for `Res` in "Response of Res r1"
  // the first hit is followed by `p` and is passed over, and the second one counts. The comparison
  // is by case, so `res` would not do for `Res`.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    // The tests on the position come first, so that a hit at the very start or end of the text
    // never reads outside it.
    bool before = at > 0 && is_letter(text[at - 1]);
    bool after = at + word.size() < text.size() && is_letter(text[at + word.size()]);
    if (!before && !after) return true;
  }
  // An empty text ends here too, so a document that could not be read fails the keyword checks
  // instead of passing them.
  return false;
}

// Collects the words of a table up to the entry that is an empty string, which ends it. A table
// without that entry would be read past its end.
std::vector<std::string> keywords(KeywordTable table) {
  std::vector<std::string> out;
  for (int i = 0; table[i][0] != '\0'; ++i) out.push_back(table[i]);
  return out;
}

// Pairs a keyword table with a label that is used only in the trace of a failure, to tell which
// table the missing word came from.
struct Table {
  const char* what;
  KeywordTable table;
};
// The tables whose words must appear in the man page, the Markdown and Help's overview. A new
// keyword table is checked only once it has its row here.
const Table EVERY_TABLE[] = {
    {"commands", KW_COMMANDS},
    {"list kinds", KW_LIST_KINDS},
    {"element types", KW_ELEMENT_TYPES},
    {"sweep types", KW_SWEEP_TYPES},
    {"input responses", KW_INPUT_RESPONSES},
    {"gain responses", KW_GAIN_RESPONSES},
    {"output options", KW_OUTPUT_OPTIONS},
    {"infinity", KW_INFINITY},
    {"plot responses", KW_PLOT_RESPONSES},
    {"plot parts", KW_PLOT_PARTS},
    {"tune series", KW_TUNE_SERIES},
    {"plot limits", KW_PLOT_LIMITS},
};

// The man page's text without its font changes.
std::string man_text() {
  // The font changes must go before has_word looks at the text: in `\fBPlot` the letter B stands
  // directly before the P, and Plot would count as the inside of a longer word. Each change is
  // three characters long, which is the length erased.
  std::string man = source_file(REF_MAN_PAGE);
  for (const char* font : {"\\fB", "\\fR", "\\fI"})
    for (size_t at = man.find(font); at != std::string::npos; at = man.find(font)) man.erase(at, 3);
  return man;
}

// Lowers ASCII letters only, by the distance of 32 between `A` (65) and `a` (97). The underscore
// (95) then sorts before the letters, which is why "Illegal C_mu" stands before "Illegal Capacitor
// Value" in the alphabetical order of REF_MESSAGES.
std::string folded(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return s;
}

}  // namespace

// Reads the two documents as they are on disk, so a keyword that has its entry in the text but
// whose documents were not made again fails here as well. The overview is the one of
// EDITION_FERROLAN, the edition that has Delay among its plot parts.
TEST(Reference, EveryKeywordIsInTheManPageTheDocumentAndHelp) {
  std::string man = man_text();
  std::string markdown = source_file(REF_MARKDOWN);
  std::string overview = joined(ref_overview_lines(EDITION_FERROLAN));
  // Stops at once when the man page cannot be read, instead of reporting each keyword as missing.
  ASSERT_FALSE(man.empty());
  for (const Table& t : EVERY_TABLE) {
    for (const std::string& k : keywords(t.table)) {
      SCOPED_TRACE(std::string(t.what) + ": " + k);
      EXPECT_TRUE(has_word(man, k)) << "give it its place in shell/reference_text.cpp";
      EXPECT_TRUE(has_word(markdown, k));
      EXPECT_TRUE(has_word(overview, k));  // Help alone names it
    }
  }
}

// Renders the overview and the Plot topic for both editions. The parts of the edition's own table
// must be there, and Delay must be there or absent as the edition has it; the absence shows that
// the %D lines are left out and that %P is filled in by edition.
TEST(Reference, EachEditionsHelpNamesItsOwnPlotParts) {
  struct Case {
    const Edition* edition;
    bool delay;
  };
  for (const Case& c : {Case{&EDITION_FERROLAN, true}, Case{&EDITION_FERROLAN88, false}}) {
    SCOPED_TRACE(c.edition->program);
    std::string overview = joined(ref_overview_lines(*c.edition));
    // Goes the way Help goes: the typed word is matched in the topic table, and the value found
    // gives the topic.
    std::string plot = joined(
        ref_topic_lines(*ref_topic_at(keyword_match(ref_topic_table(), "plot")), *c.edition));
    for (const std::string& part : keywords(c.edition->plot_parts)) {
      EXPECT_TRUE(has_word(overview, part)) << part;
      EXPECT_TRUE(has_word(plot, part)) << part;
    }
    EXPECT_EQ(has_word(overview, "Delay"), c.delay);
    EXPECT_EQ(has_word(plot, "Delay"), c.delay);
  }
}

// Looks up each keyword by its full spelling in the joined table of Help. As the first match wins
// there, a new keyword that an earlier one captures would come back with another name or kind and
// fail here.
TEST(Reference, EveryCommandSweepAndElementHasItsTopicUnderItsOwnWord) {
  struct Kind {
    RefKind kind;
    KeywordTable table;
  };
  for (const Kind& k : {Kind{RefKind::COMMAND, KW_COMMANDS}, Kind{RefKind::SWEEP, KW_SWEEP_TYPES},
                        Kind{RefKind::ELEMENT, KW_ELEMENT_TYPES}}) {
    for (const std::string& word : keywords(k.table)) {
      SCOPED_TRACE(word);
      const RefTopic* topic = ref_topic_at(keyword_match(ref_topic_table(), word.c_str()));
      // An assertion and not an expectation, because the lines below read through the pointer.
      ASSERT_NE(topic, nullptr);
      EXPECT_EQ(topic->kind, k.kind);
      // Compares by case, so the capitals of the topic's name, which show the shortest form, must
      // be those of the keyword table.
      EXPECT_STREQ(topic->name, word.c_str());
      EXPECT_NE(topic->synopsis[0], '\0');  // it has its line in Help's summary
      EXPECT_TRUE(has_word(joined(ref_topic_lines(*topic, EDITION_FERROLAN)), word));
    }
  }
}

// Fixes how short words are settled between commands, sweeps, elements and subjects. Moving an
// entry in a keyword table or changing its capitals can change what a word selects, and shows
// here.
TEST(Reference, HelpWordsSelectWhatThePromptSelects) {
  struct Case {
    const char* word;
    const char* topic;
  };
  // The pairs sit where words compete: `lin` fits both the sweep LIn and the element Line, and the
  // sweep comes first; `line` is longer than LIn, so only Line is left. In the same way `lo` is
  // the command LOad, while `log` no longer fits it and goes on to LOg.
  const Case cases[] = {
      {"p", "Print"},          {"pl", "Plot"},     {"c", "Change"},      {"cap", "Cap"},
      {"lin", "LIn"},          {"line", "Line"},   {"log", "LOg"},       {"lo", "LOad"},
      {"xt", "XTal"},          {"RES", "Res"},     {"h", "Help"},        {"gm", "Gm"},
      {"tr", "Trans"},         {"me", "MEssages"}, {"num", "Numbers"},   {"e", "Elements"},
      {"freq", "Frequencies"}, {"sc", "SCreen"},   {"single", "Single"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const RefTopic* topic = ref_topic_at(keyword_match(ref_topic_table(), c.word));
    ASSERT_NE(topic, nullptr);
    EXPECT_STREQ(topic->name, c.topic);
  }
  // Words that must select nothing: `x` is shorter than the capitals of XFrmr and XTal, and
  // `plotting` goes on past the end of Plot. The value for no match must lead ref_topic_at to
  // nullptr.
  for (const char* unknown : {"tline", "gain2", "x", "plotting"})
    EXPECT_EQ(ref_topic_at(keyword_match(ref_topic_table(), unknown)), nullptr) << unknown;
}

// The shortest form may be longer than the keyword's capitals, because an earlier keyword can take
// them. Plot has the one capital P, but `P` selects Print, so its form is PL.
TEST(Reference, ShortestFormsFollowTheFirstMatch) {
  struct Case {
    KeywordTable table;
    const char* keyword;
    const char* shortest;
  };
  const Case cases[] = {
      {KW_COMMANDS, "Plot", "PL"},       {KW_COMMANDS, "Print", "P"},
      {KW_COMMANDS, "INPut", "INP"},     {KW_COMMANDS, "LOad", "LO"},
      {KW_COMMANDS, "QUIT", "QUIT"},     {KW_COMMANDS, "ANal", "AN"},
      {KW_ELEMENT_TYPES, "XFrmr", "XF"}, {KW_SWEEP_TYPES, "LIn", "LI"},
      {KW_COMMANDS, "Help", "H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    // Stays 0, the value of no keyword, if the spelling in the case is not in the table.
    int value = 0;
    // Keyword values count from 1, so the entry at index 0 has the value 1.
    for (int i = 0; c.table[i][0] != '\0'; ++i)
      if (std::strcmp(c.table[i], c.keyword) == 0) value = i + 1;
    EXPECT_EQ(ref_shortest_form(c.table, value), c.shortest);
  }
}

// Makes the generated parts in memory and compares them with the files on disk. For the man page
// the file itself is the input: what is outside the marks is carried over, so a hand edit there
// passes and one between the marks fails.
TEST(Reference, TheGeneratedFilesAreInStepWithTheText) {
  std::string man = source_file(REF_MAN_PAGE);
  std::string made;
  // Fails when the marks are missing from the page; without them there is no part to compare.
  ASSERT_TRUE(ref_man_page_with_reference(man, &made));
  // Compares inside EXPECT_TRUE so that a difference prints the short message with the command to
  // run, and not both whole texts.
  EXPECT_TRUE(made == man) << REF_MAN_PAGE << " is out of step: run build/ferrolan_reference .";
  EXPECT_TRUE(source_file(REF_MARKDOWN) == ref_markdown())
      << REF_MARKDOWN << " is out of step: run build/ferrolan_reference .";
  // The man page part is roff that starts each section and entry as roff does.
  EXPECT_NE(made.find(".SH COMMANDS\n.PP\n"), std::string::npos);
  // The heading of a topic goes into the .SS line as it is, so a changed heading of the Res entry
  // must be changed here too.
  EXPECT_NE(made.find(".SS Res name n1 n2 ohms\n"), std::string::npos);
  EXPECT_EQ(made.find("\n-"), std::string::npos);  // no line begins with a bare hyphen
}

// Collects the overview and the lines of each topic for both editions, since the %D and %P parts
// make their lines differ, and checks them together.
TEST(Reference, HelpLinesFitTheScreen) {
  for (const Edition* e : {&EDITION_FERROLAN, &EDITION_FERROLAN88}) {
    std::vector<std::string> lines = ref_overview_lines(*e);
    // The table ends at a null name, not at an empty one: the Commands section has the name "" and
    // must not stop the loop.
    for (const RefTopic* t = REF_TOPICS; t->name != nullptr; ++t) {
      std::vector<std::string> more = ref_topic_lines(*t, *e);
      lines.insert(lines.end(), more.begin(), more.end());
    }
    for (const std::string& line : lines) {
      // Counts bytes, which are columns here because the characters are held to printable ASCII
      // below. The bound is the 78 columns of the markup, two less than the 80 the screen lines
      // may have.
      EXPECT_LE(line.size(), 78u) << line;
      // A backquote on the screen would mean that the markup for literal text was not taken out.
      EXPECT_EQ(line.find('`'), std::string::npos) << line;
      // From 32 to 126 is printable ASCII; a tab, or any byte of a character outside ASCII, fails.
      for (unsigned char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127) << line;
    }
  }
}

// The text of the string literal that opens at line[open], or nullopt when it does not close
// on the line or is empty.
static std::optional<std::string> literal_at(const std::string& line, std::size_t open) {
  // In `show_error("List Empty")` the literal opens at 11 and closes at 22, so the text is the 10
  // characters from 12. A close directly after the opening quote is an empty literal and gives
  // nullopt.
  std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos || close == open + 1) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

// The messages a line of source holds: the first literal given to show_error, refuse or
// copy_failed in the same statement, and every literal that reads as a message.
static void messages_in_line(const std::string& line, std::set<std::string>& found) {
  // First pass: takes a message by the call it is given to, whatever its wording, such as "List
  // Empty". The line is judged alone, so the literal has to stand on the same line as the call.
  for (const char* call : {"show_error(", "refuse(", "copy_failed("}) {
    for (std::size_t at = line.find(call); at != std::string::npos; at = line.find(call, at + 1)) {
      // Keeps the search within the statement, so a literal after the semicolon is not taken for
      // the argument of this call. Without a semicolon on the line, the rest of the line is
      // searched.
      std::size_t end = line.find(';', at);
      for (std::size_t q = line.find('"', at); q != std::string::npos && q < end;
           q = line.find('"', q + 1)) {
        if (std::optional<std::string> text = literal_at(line, q)) {
          found.insert(*text);
          // One literal is enough for a call; further ones on the line count only if the second
          // pass knows them by their first word.
          break;
        }
      }
    }
  }
  // Second pass: takes a message by its first word wherever it stands, such as one that is
  // returned or kept in a table and reaches the screen elsewhere. A message both passes find is
  // held once by the set.
  for (std::size_t q = line.find('"'); q != std::string::npos; q = line.find('"', q + 1)) {
    for (const char* word : {"Illegal ", "Invalid ", "Can't "}) {
      // The words end in a blank, so the literal must go on after them. With the quote at the very
      // end of the line the comparison starts at the line's length, which is allowed and simply
      // does not match.
      if (line.compare(q + 1, std::strlen(word), word) != 0) continue;
      std::size_t close = line.find('"', q + 1);
      if (close == std::string::npos) break;
      found.insert(line.substr(q + 1, close - q - 1));
      // Goes on after the closing quote; otherwise that quote would be tried as the opening of
      // another literal.
      q = close;
      break;
    }
  }
}

// The sources' messages: what show_error and the entry dialogs' refusals are given, and every
// literal that reads as a message ("Illegal ...", "Invalid ...", "Can't ...").
static std::set<std::string> messages_in_the_sources() {
  std::set<std::string> found;
  for (const char* dir : {"console", "circuit", "analysis", "results", "shell", "host"}) {
    std::filesystem::path root = std::filesystem::path(FERROLAN_SOURCE_DIR) / dir;
    // The directory iterator throws on a directory that does not exist, so an absent one is passed
    // over first.
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      std::string name = entry.path().filename().string();
      // Leaves out the tests, which may quote messages, and the files whose names begin with
      // `reference`. REF_MESSAGES is in one of those, and reading it here would make each listed
      // message count as one the program uses.
      if (entry.path().extension() != ".cpp" || name.find("_test") != std::string::npos ||
          name.rfind("reference", 0) == 0)
        continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        // Passes over a line whose comment begins before its first quote. With no quote on the
        // line the second search gives the largest value, so such a comment line is passed over as
        // well. A comment after a literal does not hide it: `show_error("List Empty");  // none`
        // is still read.
        if (line.find("//") != std::string::npos && line.find("//") < line.find('"')) continue;
        messages_in_line(line, found);
      }
    }
  }
  return found;
}

// Compares the table and the sources both ways: a message in the code without an entry fails, and
// so does an entry whose message the code no longer holds. The texts must be equal to the letter,
// so a changed spelling has to be made in the source, in REF_MESSAGES and in the man page
// together.
TEST(Reference, EveryMessageIsTheProgramsOwnAndEveryOneIsThere) {
  std::set<std::string> listed;
  std::string previous;
  for (const RefMessage* m = REF_MESSAGES; m->text != nullptr; ++m) {
    // Strictly less, so a message listed twice fails too, even if the two differ only in case. The
    // first message is compared with the empty string, which is less than any text.
    EXPECT_LT(previous, folded(m->text)) << "in alphabetical order";
    previous = folded(m->text);
    listed.insert(m->text);
    EXPECT_NE(m->cause[0], '\0');
    EXPECT_NE(m->remedy[0], '\0');
  }
  std::set<std::string> in_code = messages_in_the_sources();
  // With nothing found, the loop over the sources' messages would pass without checking anything;
  // the lower bound shows a scan that has stopped finding them.
  EXPECT_GT(in_code.size(), 40u);
  for (const std::string& m : in_code) EXPECT_TRUE(listed.count(m)) << "not in REF_MESSAGES: " << m;
  for (const std::string& m : listed)
    EXPECT_TRUE(in_code.count(m)) << "not a message of the program: " << m;
  std::string man = source_file(REF_MAN_PAGE);
  for (const std::string& m : listed) {
    // Looks for the message in bold with its font changes, so it searches the page as it is on
    // disk and not man_text. A message in ordinary type, or only as part of a longer bold text,
    // does not count.
    std::string roff = m;
    EXPECT_NE(man.find("\\fB" + roff + "\\fR"), std::string::npos) << m;
  }
}
