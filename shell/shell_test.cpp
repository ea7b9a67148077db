// Tests of the command cycle: prompt, dispatch, messages, Ctrl-Break and QUIT.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fixtures.h"
#include "tests/session.h"

TEST(Startup, BannerOfEachEditionAtColumn25OfRow2) {
  struct Case {
    const Edition* edition;
    const char* banner;
  };
  const Case cases[] = {{&EDITION_FERROLAN, "Ferrolan           10/3/89"},
                        {&EDITION_FERROLAN88, "Ferrolan   8/15/88"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.banner);
    TestSession t(*k.edition);
    t.run("");
    EXPECT_EQ(screen_text_at(t.screen, 25, 2, 26),
              std::string(k.banner).append(26 - std::string(k.banner).size(), ' '));
    EXPECT_EQ(t.row(2), std::string(24, ' ') + k.banner);
    EXPECT_EQ(t.row(25), " Command?");
    EXPECT_TRUE(t.screen.status_line);
    EXPECT_TRUE(t.screen.cursor_visible);  // the prompt waits with the cursor on
    EXPECT_EQ(t.screen.column, 11);
    EXPECT_EQ(t.screen.row, 25);
  }
}

TEST(CommandCycle, ReportsIllegalCommandsInReverseVideo) {
  const char* lines[] = {"\n", "5\n", "Listing\n", ",\n", "xyz abc\n", "QUI\n"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    TestSession t;
    t.run(line);
    EXPECT_EQ(t.message(), "Illegal Command");
    EXPECT_TRUE(t.message_is_reverse());
    EXPECT_EQ(t.row(25).substr(0, 10), " Command? ");
  }
}

TEST(CommandCycle, MessageStaysUntilTheNextCommandWordIsRead) {
  TestSession t;
  t.feed("bogus\n");
  // Stop the run while the second command is being typed: the message is still there.
  t.feed("qu");
  t.run("");
  EXPECT_EQ(t.message(), "Illegal Command");
}

TEST(CommandCycle, CtrlBreakAtThePromptDropsTheLineAndRedrawsThePrompt) {
  TestSession t;
  // "ba" + break: the partial word is dropped; "bogus" alone would have been an error.
  t.run(std::string("QU") + CTRL_BREAK + "bogus\n");
  EXPECT_EQ(t.message(), "Illegal Command");
  EXPECT_EQ(t.exit_status, 0);
}

TEST(CommandCycle, QuitRestoresTheScreenIgnoringTheRestOfTheLine) {
  TestSession t;
  EXPECT_EQ(t.run("quit now please\nbogus\n"), 0);
  EXPECT_FALSE(t.screen.status_line);
  EXPECT_TRUE(t.screen.cursor_visible);
  EXPECT_FALSE(t.screen.block_cursor);
  EXPECT_EQ(screen_dump(t.screen), std::string(25, '\n'));
  EXPECT_LT(t.input_pos, t.input.size());  // the line after QUIT is never read
}

TEST(CommandCycle, EndOfInputEndsAsQuitDoes) {
  for (const char* script : {"", "bogus", "bogus\n", "bogus words and more"}) {
    SCOPED_TRACE(script);
    TestSession t;
    EXPECT_EQ(t.run(script), 0);
    EXPECT_FALSE(t.live.status_line);
    EXPECT_TRUE(t.live.cursor_visible);
    EXPECT_TRUE(t.bytes.ends_with("\x1by1\x1by4\x1by5"));
  }
}

// The real program with piped input and TERM=h19 writes exactly the console stream.
TEST(Binary, PipedSessionWithH19WritesTheConsoleStream) {
  std::string cmd = std::string("printf 'bogus\\nquit\\n' | TERM=h19 ") + FERROLAN_BINARY;
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(status, 0);
  const std::string prompt = "\x1bY8K\x1bo\x1bY8!Command? \x1by5";
  const std::string expected =
      std::string(
          "\x1bY  \x1b"
          "E\x1bx1\x1bx4\x1bx5") +
      "\x1bY!8" + "Ferrolan           10/3/89" + prompt + "\x1bx5\x1bY8L\x1bK" +
      "\x1bY8L\x1bK\x1bpIllegal Command\x1bq\x1bY  " + prompt + "\x1bx5\x1bY8L\x1bK" +
      "\x1bY  \x1b"
      "E\x1by1\x1by4\x1by5";
  EXPECT_EQ(out, expected);
}

// Every command word reaches its own handler by its shortest form; each case shows something
// only that handler does.
TEST(CommandCycle, DispatchesEveryCommandByItsShortestForm) {
  struct Case {
    const char* line;
    int column, row;  // where the evidence stands
    const char* evidence;
  };
  const Case cases[] = {
      {"new\n", 45, 25, "Type Required"},      // NEW
      {"cl\n", 1, 3, "    RS =  INF   0"},     // CLear lists the cleared circuit
      {"l\n", 1, 3, "    RS =  INF   0"},      // List shows the whole circuit
      {"a\n", 45, 25, "Type Required"},        // Append
      {"i\n", 45, 25, "Type Required"},        // Insert
      {"in\n", 45, 25, "Type Required"},       // Insert, not INPut
      {"c\n", 45, 25, "Type Required"},        // Change
      {"del\n", 45, 25, "Type Required"},      // DELete
      {"p\n", 45, 25, "Illegal Option"},       // Print
      {"rs\n", 10, 25, "R: "},                 // RS asks for the resistance
      {"rl\n", 10, 25, "R: "},                 // RL
      {"sa\n", 45, 25, "Illegal Option"},      // SAve
      {"t\n", 1, 25, "? "},                    // Title asks for the text
      {"dir *.xyz\n", 1, 1, ""},               // DIRectory clears the screen and lists
      {"an\n", 45, 25, "Element List Empty"},  // ANal
      {"inp\n", 45, 25, "Illegal Response"},   // INPut
      {"g\n", 45, 25, "Illegal Response"},     // Gain
      {"so\n", 10, 25, "Node: "},              // SOurce asks for the node
      {"lo\n", 10, 25, "Node: "},              // LOad
      {"get\n", 45, 25, "Illegal File Name"},  // GET
      {"pl\n", 45, 25, "Element List Empty"},  // Plot
      {"de\n", 45, 25, "Illegal Command"},     // DE is no command
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    TestSession t;
    t.run(k.line);
    std::string evidence = k.evidence;
    if (evidence.empty()) {
      EXPECT_EQ(t.row(2), "");  // the banner is gone
    } else {
      EXPECT_EQ(screen_text_at(t.screen, k.column, k.row, static_cast<int>(evidence.size())),
                evidence);
    }
  }
  TestSession quit;
  EXPECT_EQ(quit.run("QUIT\nnew\n"), 0);
  EXPECT_FALSE(quit.screen.status_line);
}

// A batch run (Host::batch): the first message ends it with EXIT_MESSAGE, its text and input
// line kept; no input after it is read. Without batch, the same lines run to their end.
TEST(BatchSession, FirstMessageEndsTheRunWithItsLine) {
  struct Case {
    const char* script;
    int line;
    const char* message;
    size_t left;  // bytes of the lines after the message's line, none of which is read
  };
  const Case cases[] = {
      {"rs 50 1\r\nbogus\r\nrs 75 1\r\n", 2, "Illegal Command", 9},
      // A dialog's line counts as the line it stands on.
      {"new elem\nres r1 1 2 50\nres r2 2 2 50\nres r3 2 0 50\n\nlist\n", 3, "Nodes must Differ",
       20},
      // A message shown by the command after the line was read, on that line.
      {"new elem\nres r1 1 2 50\n\nnew freq\nsingle 1M\n\nanal\nlist\n", 7,
       "Illegal Termination(s)", 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    TestSession t;
    t.shell.con.host.batch = true;
    EXPECT_EQ(t.run(k.script), EXIT_MESSAGE);
    EXPECT_EQ(t.shell.con.messages_shown, 1);
    EXPECT_EQ(t.shell.con.last_message, k.message);
    EXPECT_EQ(t.shell.con.last_message_line, k.line);
    EXPECT_GE(t.input.size() - t.input_pos, k.left);
    TestSession interactive;
    EXPECT_EQ(interactive.run(k.script), 0);
    EXPECT_EQ(interactive.input_pos, interactive.input.size());
  }
}

// The circuit file named at start-up: a host path that exists is read as it is; a name that does
// not exist as given is found as GET finds it.
TEST(Startup, StartFileIsAHostPathOrANameAsGetTakesIt) {
  TempDir tmp("start");
  CurrentDir here(tmp.path);
  ASSERT_TRUE(here.entered);
  auto titled = [](const std::string& title) {
    return title + EXAMPLE_CKT.substr(EXAMPLE_CKT.find('\r'));
  };
  ASSERT_TRUE(write_file("AMP.CKT", titled("Amplifier")));
  ASSERT_TRUE(write_file("amp", titled("Host file amp")));
  ASSERT_TRUE(write_file("FILTER.CKT", titled("Filter")));
  std::filesystem::create_directories("designs");
  ASSERT_TRUE(write_file("designs/x.ckt", titled("Design x")));
  struct Case {
    std::string given;
    const char* title;  // the circuit loaded; "" for none
    const char* message;
  };
  const Case cases[] = {
      {"amp", "Host file amp", ""},  // the host file as given comes first
      {"amp.ckt", "Amplifier", ""},
      {"filter", "Filter", ""},            // CKT by default
      {"filter.", "", "Can't Open File"},  // the file without a point
      {"Amp.Ckt", "Amplifier", ""},
      {"designs/x.ckt", "Design x", ""},
      {tmp.path + "/designs/x.ckt", "Design x", ""},
      {"designs/X.CKT", "", "Can't Open File"},  // a host path keeps its case
      {"other", "", "Can't Open File"},
      {"designs\\x", "Design x", ""},  // a directory by the name rules
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.given);
    TestSession t;
    t.shell.sh.start_file = k.given;
    t.run("");
    EXPECT_EQ(t.shell.circuit.title, k.title);
    EXPECT_EQ(t.shell.con.last_message, k.message);
  }
}

TEST(BatchSession, StartFileLoadedBeforeTheFirstPrompt) {
  TestSession t;
  t.shell.con.host.batch = true;
  t.shell.sh.start_file = "/nonexistent/amp.ckt";
  EXPECT_EQ(t.run("list\n"), EXIT_MESSAGE);
  EXPECT_EQ(t.shell.con.last_message, "Can't Open File");
  EXPECT_EQ(t.shell.con.last_message_line, 0);
  EXPECT_EQ(t.input_pos, 0u);  // not a byte of the script read
}
