#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keywords.h"
#include "shell/reference.h"
#include "tests/session.h"

namespace {

const RefTopic& topic(const char* word) {
  return *ref_topic_at(keyword_match(ref_topic_table(), word));
}

std::string trimmed(std::string s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// A session at the keyboard: Help waits after each full page.
struct KeyboardSession : TestSession {
  explicit KeyboardSession(const Edition& e = EDITION_FERROLAN) : TestSession(e) {
    shell.con.host.keyboard = true;
  }
};

// Rows 1 to 24 show the page'th 24 lines (from 0), blank below the last.
void expect_page(const TestSession& t, const std::vector<std::string>& lines, size_t page) {
  for (size_t row = 0; row < 24; ++row) {
    size_t n = page * 24 + row;
    SCOPED_TRACE("row " + std::to_string(row + 1));
    EXPECT_EQ(t.row(static_cast<int>(row) + 1), n < lines.size() ? trimmed(lines[n]) : "");
  }
}

}  // namespace

TEST(HelpCommand, ShowsTheSummaryAPageOfRows1To24AtATime) {
  std::vector<std::string> lines = ref_overview_lines(EDITION_FERROLAN);
  size_t pages = (lines.size() + 23) / 24;
  ASSERT_GE(pages, 2u);
  for (size_t page = 0; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    KeyboardSession t;
    t.run("help\n" + std::string(page, '\n'));  // the input runs out at the page's wait
    expect_page(t, lines, page);
    if (page + 1 < pages) {
      EXPECT_EQ(t.row(25), " Page " + std::to_string(page + 1) + " of " + std::to_string(pages) +
                               "  Return: more  Ctrl-C: end");
      EXPECT_EQ(t.screen.column, 41 + (pages >= 10 ? 1 : 0) + (page + 1 >= 10 ? 1 : 0));
      EXPECT_TRUE(t.screen.cursor_visible);
    } else {
      EXPECT_EQ(t.row(25), " Command?");  // the last page stays; the prompt is back
    }
    EXPECT_EQ(t.message(), "");
  }
}

TEST(HelpCommand, ShortestFormAndATopicOfEachKind) {
  struct Case {
    const char* line;
    const char* word;
  };
  const Case cases[] = {{"h res\n", "res"},    {"HELP Plot\n", "plot"}, {"help lin\n", "lin"},
                        {"help xt\n", "xtal"}, {"h numbers\n", "num"},  {"help cap,\n", "cap"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    KeyboardSession t;
    t.run(c.line);
    std::vector<std::string> lines = ref_topic_lines(topic(c.word), EDITION_FERROLAN);
    expect_page(t, lines, 0);
    EXPECT_EQ(t.message(), "");
  }
}

TEST(HelpCommand, UnknownTopicAndExtraWordsAreMessages) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {{"help tline\n", "Unknown Topic"},
                        {"help 5\n", "Unknown Topic"},
                        {"help ,,\n", "Unknown Topic"},
                        {"help res r1\n", "Illegal Format"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestSession t;
    t.run(std::string("list\n") + c.line);
    EXPECT_EQ(t.message(), c.message);
    EXPECT_TRUE(t.message_is_reverse());
    EXPECT_NE(t.bytes.find("RS ="), std::string::npos);
    EXPECT_EQ(t.row(3), "    RS =  INF   0");  // the listing before stays: nothing was shown
  }
}

TEST(HelpCommand, CtrlCAtAPageGoesBackToThePromptWithThePageStanding) {
  KeyboardSession t;
  std::vector<std::string> lines = ref_overview_lines(EDITION_FERROLAN);
  t.run(std::string("help\n") + CTRL_BREAK + "rs 75 1\n");
  expect_page(t, lines, 0);
  EXPECT_EQ(t.row(25), " Command?");
  EXPECT_DOUBLE_EQ(t.shell.circuit.source.conductance, 1.0 / 75);  // the next line is a command
}

TEST(HelpCommand, FromAScriptThePagesFollowOneAnotherAndTheScriptGoesOn) {
  TestSession t;  // not a keyboard: no waits
  t.run("help\nrs 75 1\n");
  EXPECT_DOUBLE_EQ(t.shell.circuit.source.conductance, 1.0 / 75);
  std::vector<std::string> lines = ref_overview_lines(EDITION_FERROLAN);
  // Every line went to the screen as a listing's line does, in order, and no page prompt.
  size_t at = 0;
  for (const std::string& line : lines) {
    at = t.bytes.find(line + "\r\n", at);
    ASSERT_NE(at, std::string::npos) << line;
  }
  EXPECT_EQ(t.bytes.find("Return: more"), std::string::npos);
  // The screen holds the last 23 lines above the cursor's empty row.
  EXPECT_EQ(t.row(23), trimmed(lines.back()));
}

TEST(HelpCommand, EachEditionShowsItsOwnPlotParts) {
  for (const Edition* e : {&EDITION_FERROLAN, &EDITION_FERROLAN88}) {
    SCOPED_TRACE(e->program);
    TestSession t(*e);
    t.run("help plot\n");
    EXPECT_EQ(t.bytes.find("Delay") != std::string::npos, e->has_delay);
    EXPECT_NE(t.bytes.find("Imaginary"), std::string::npos);
  }
}
