#include "tests/process.h"

#include <gtest/gtest.h>

// A quoted word reaches the command as it is, whatever it holds.
TEST(Process, QuotedWordsReachTheCommandUnchanged) {
  for (const std::string word : {"plain", "it's", "two  words", "$HOME `x` \"q\" \\", ""}) {
    SCOPED_TRACE(word);
    int status = 0;
    EXPECT_EQ(command_output("printf %s " + sh_quoted(word), &status), word);
    EXPECT_EQ(status, 0);
  }
}

TEST(Process, RunCollectsBothOutputsAndTheExitStatus) {
  CommandRun r = run_command("tr a-z A-Z; echo oops >&2; exit 3", "abc\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "ABC\n");
  EXPECT_EQ(r.err, "oops\n");
  int status = 0;
  EXPECT_EQ(command_output("kill -9 $$", &status), "");
  EXPECT_EQ(status, -1);  // killed by a signal: no exit status
}
