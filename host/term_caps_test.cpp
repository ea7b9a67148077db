// Terminfo entries read into capability records.
#include "host/term_caps.h"

#include <gtest/gtest.h>

#include <string>

TEST(TermCaps, DumbTerminalGetsTheTranscript) {
  TermCaps caps;
  ASSERT_TRUE(load_term_caps("dumb", caps));
  EXPECT_FALSE(term_can_draw(caps));
  EXPECT_FALSE(load_term_caps("no-such-terminal-type", caps));
  for (const char* term : {"xterm-256color", "screen", "vt100"}) {
    SCOPED_TRACE(term);
    ASSERT_TRUE(load_term_caps(term, caps));
    EXPECT_TRUE(term_can_draw(caps));
    EXPECT_EQ(caps.cup.find("$<"), std::string::npos);  // padding is taken out
  }
}

// Parameters are filled in as the terminal counts (from 0 in, from 1 on the wire for xterm).
TEST(TermCaps, ParametersFilledInAndMissingCapabilitiesEmpty) {
  TermCaps caps;
  ASSERT_TRUE(load_term_caps("xterm-256color", caps));
  EXPECT_EQ(term_param(caps.cup, 24, 1), "\x1b[25;2H");
  EXPECT_EQ(term_param(caps.csr, 0, 23), "\x1b[1;24r");
  EXPECT_EQ(term_param("", 3, 4), "");
}
