// The command table: its words, their abbreviations and the pairing with the handlers.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/session.h"

// A word matches when it begins the keyword and covers at least its capitals; the lowest number
// wins. "c" is too short for CLear and gives Change (6), "L" gives List (3) ahead of LOad, and
// "in" gives Insert (5), while "inp" no longer fits Insert and gives INPut (16).
TEST(CommandTable, AbbreviationsAndFirstMatch) {
  struct Case {
    const char* word;
    int expected;
  } cases[] = {
      // the capitals are the minimum, the first match wins
      {"NEW", 1},
      {"ne", TOK_BAD},
      {"cl", 2},
      {"c", 6},
      {"list", 3},
      {"LIST", 3},
      {"Li", 3},
      {"L", 3},
      {"Listing", TOK_BAD},
      {"a", 4},
      {"an", 15},
      {"anal", 15},
      {"i", 5},
      {"in", 5},
      {"inp", 16},
      {"input", 16},
      {"del", 7},
      {"de", TOK_BAD},
      {"p", 8},
      {"pl", 21},
      {"plot", 21},
      {"tu", 22},
      {"TUNE", 22},
      {"tuner", TOK_BAD},
      {"quit", 9},
      {"QUI", TOK_BAD},
      {"rs", 10},
      {"rl", 11},
      {"r", TOK_BAD},
      {"sa", 12},
      {"s", TOK_BAD},
      {"t", 13},
      {"dir", 14},
      {"DI", TOK_BAD},
      {"directory", 14},
      {"directoryx", TOK_BAD},
      {"g", 17},
      {"so", 18},
      {"lo", 19},
      {"get", 20},
      {"ge", TOK_BAD},
      {"", TOK_BAD},
      // only a..z fold: a non-letter never equals a letter
      {"L1", TOK_BAD},
      {"P{", TOK_BAD},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("\"") + k.word + "\"");
    EXPECT_EQ(keyword_match(KW_COMMANDS, k.word), k.expected);
  }
}

TEST(CommandTable, HoldsEveryCommandInOrderWithItsHandler) {
  const std::vector<std::string> words = {
      "NEW",  "CLear",  "List", "Append", "Insert", "Change",    "DELete", "Print",
      "QUIT", "RS",     "RL",   "SAve",   "Title",  "DIRectory", "ANal",   "INPut",
      "Gain", "SOurce", "LOad", "GET",    "Plot",   "TUne",      "Help"};
  // A mismatch must stop the test here, because the loop indexes words up to COMMAND_COUNT.
  ASSERT_EQ(COMMAND_COUNT, static_cast<int>(words.size()));
  for (int n = 1; n <= COMMAND_COUNT; ++n) {
    const std::string& word = words[static_cast<size_t>(n - 1)];
    SCOPED_TRACE(word);
    EXPECT_EQ(COMMANDS[n - 1].keyword, word);
    EXPECT_NE(COMMANDS[n - 1].handler, nullptr);
    EXPECT_EQ(keyword_at(KW_COMMANDS, n), word);
    std::string lower = word;
    // Setting bit 0x20 turns N (0x4E) into n (0x6E) and leaves small letters as they are; this
    // works because the words consist of letters alone.
    for (char& ch : lower) ch = static_cast<char>(ch | 0x20);
    EXPECT_EQ(keyword_match(KW_COMMANDS, lower.c_str()), n);
    EXPECT_EQ(keyword_match(KW_COMMANDS, word.c_str()), n);
  }
  EXPECT_EQ(COMMANDS[COMMAND_COUNT].keyword, std::string(""));
  EXPECT_EQ(COMMANDS[COMMAND_COUNT].handler, nullptr);
  // The closing entry holds an empty word, yet keyword_at gives nullptr for its position.
  EXPECT_EQ(keyword_at(KW_COMMANDS, COMMAND_COUNT + 1), nullptr);
}

// Each number runs its own handler: the command's word and its effect agree.
TEST(CommandTable, RunCommandRunsTheHandlerOfItsNumberAndNothingElse) {
  TestSession t;
  // A handler starts after its command word has been read, so only the rest of the line is fed.
  t.feed("My Title\n");
  EXPECT_TRUE(run_command(t.shell, keyword_match(KW_COMMANDS, "title")));
  EXPECT_EQ(t.shell.circuit.title, "My Title");
  // COMMAND_COUNT + 1 is the position of the closing entry, whose handler is nullptr and must not
  // be called. The token codes must not pass for command numbers either.
  for (int none : {0, -1, COMMAND_COUNT + 1, TOK_BAD, TOK_REAL}) {
    SCOPED_TRACE(none);
    EXPECT_FALSE(run_command(t.shell, none));
  }
}
