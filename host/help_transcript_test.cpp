// Help in a transcript: the reference as plain lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/transcript.h"
#include "shell/reference.h"
#include "tests/session.h"

TEST(HelpTranscript, TheSummaryIsPlainLinesInOrder) {
  TestSession t;
  t.run("help\nhelp bogus\nquit\n");
  Transcript transcript;
  std::string out;
  transcript_feed(transcript, t.bytes, out);
  transcript_finish(transcript, out);
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  std::string expected;
  // The transcript is expected without trailing spaces: "ab  " has its last other character at
  // index 1 and becomes "ab", and an all-blank line becomes a bare newline.
  for (const std::string& line : ref_overview_lines(EDITION_FERROLAN)) {
    size_t end = line.find_last_not_of(' ');
    expected += (end == std::string::npos ? "" : line.substr(0, end + 1)) + "\n";
  }
  // Finding the joined block whole shows that the lines come in order with nothing between them.
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_NE(out.find("\n? Unknown Topic\n"), std::string::npos) << out;
}
