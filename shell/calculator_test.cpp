// Tests of a number typed at the prompt.
#include <gtest/gtest.h>

#include <string>

#include "tests/session.h"

TEST(PromptNumber, ShowsTheValueInTheMessageArea) {
  struct Case {
    const char* line;
    std::string shown;  // exactly what is written at column 45 of row 25
  };
  const Case cases[] = {
      {"12k*2\n", " 24.00000k"},       {"1/3\n", " 333.33333m"},
      {"2.5\n", " 2.50000 "},          {"2*(3+4)\n", " 14.00000 "},
      {"5.0\n", " 5.00000 "},          {"-4.7n\n", "-4.70000n"},
      {"1e20\n", " 100000000.00000T"}, {"-1e20 \n", "-100000000.00000T"},
      {"(1+2),\n", " 3.00000 "},  // one comma after the number is part of its separator
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    TestSession t;
    t.run(k.line);
    EXPECT_EQ(t.message(), k.shown.substr(0, k.shown.find_last_not_of(' ') + 1));
    EXPECT_FALSE(screen_reverse_at(t.screen, 45, 25, 36));
    // the value is written right after the cursor move to column 45 of row 25, then a line end
    EXPECT_NE(t.bytes.find("\x1bY8L\x1bK\x1bY8L" + k.shown + "\r\n"), std::string::npos);
  }
}

TEST(PromptNumber, ReportsValuesOutOfRangeAndExtraInput) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"1e21\n", "Value Out of Range"}, {"-1.5e20\n", "Value Out of Range"},
      {"0/0\n", "Value Out of Range"},  {"1e307T\n", "Value Out of Range"},
      {"5.0 x\n", "Illegal Format"},    {"5.0 6\n", "Illegal Format"},
      {"1/0\n", "Illegal Command"},  // not a number at all: the command cycle's message
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    TestSession t;
    t.run(k.line);
    EXPECT_EQ(t.message(), k.message);
    EXPECT_TRUE(t.message_is_reverse());
  }
}

TEST(PromptNumber, TheRestOfAFailedLineIsDroppedAndTheValueStaysUntilTheNextWord) {
  TestSession t;
  t.run("1e21 and more words\n2.5\nqu");
  EXPECT_EQ(t.message(), " 2.50000");
  EXPECT_EQ(t.row(25).substr(0, 10), " Command? ");
}
