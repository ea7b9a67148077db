// Tests of the setup commands RS, RL, SOurce, LOad, INPut, Gain and Title.
#include <gtest/gtest.h>

#include <string>

#include "tests/session.h"

namespace {

// A session whose source is 25 ohms at node 7 and whose load is open at node 0.
struct Terminated {
  TestSession t;
  Terminated() {
    // Terminations are held as conductances, so 25 ohms is stored as 0.04 and an open circuit as
    // 0; an infinite resistance needs no special value.
    t.shell.circuit.source = {1 / 25.0, 7};
    t.shell.circuit.load = {0, 0};
  }
  const Circuit& circuit() const { return t.shell.circuit; }
};

}  // namespace

TEST(ResistanceCommands, SetTheConductanceAndNodeOrChangeNothing) {
  struct Case {
    const char* script;
    const char* message;
    double conductance;  ///< of the source afterwards
    int node;
  };
  // Written as the same expression as in Terminated, so the exact comparison of doubles below
  // holds.
  const double kept = 1 / 25.0;
  // Accepted values run from 0.1 ohm to 100M, or infinity, and nodes from 1 to 50. A missing node
  // leaves node 7. An error late in the line must also undo the good part: "rs 50 51" has a legal
  // resistance, yet the conductance stays 1/25.
  const Case cases[] = {
      {"rs 50\n", "", 1 / 50.0, 7},
      {"RS 50 2\n", "", 1 / 50.0, 2},
      {"rs 50,2\n", "", 1 / 50.0, 2},
      {"RS Inf 3\n", "", 0, 3},
      {"rs i\n", "", 0, 7},
      {"rs 0.1\n", "", 1 / 0.1, 7},
      {"rs 100M 50\n", "", 1 / 100e6, 50},
      {"rs 1k*2\n", "", 1 / 2000.0, 7},
      {"rs 0.09\n", "Illegal Resistance Value", kept, 7},
      {"rs 101M\n", "Illegal Resistance Value", kept, 7},
      {"rs 0\n", "Illegal Resistance Value", kept, 7},
      {"rs -5\n", "Illegal Resistance Value", kept, 7},
      {"rs 2e8\n", "Illegal Resistance Value", kept, 7},
      {"rs infinite\n", "Illegal Resistance Value", kept, 7},
      {"rs,,\n", "Illegal Resistance Value", kept, 7},
      {"rs 50 51\n", "Illegal Node Value", kept, 7},
      {"rs 50 1.5\n", "Illegal Node Value", kept, 7},
      {"rs 50 0\n", "Illegal Node Value", kept, 7},
      {"rs inf x\n", "Illegal Node Value", kept, 7},
      {"rs 50 1 x\n", "Illegal Format", kept, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Terminated s;
    s.t.run(k.script);
    EXPECT_EQ(s.t.message(), k.message);
    EXPECT_EQ(s.circuit().source.conductance, k.conductance);
    EXPECT_EQ(s.circuit().source.node, k.node);
    // RS must leave the other termination alone; the RL check below proves the reverse.
    EXPECT_EQ(s.circuit().load.conductance, 0.0);
  }
  Terminated s;
  s.t.run("RL 75 4\n");
  EXPECT_EQ(s.circuit().load.conductance, 1 / 75.0);
  EXPECT_EQ(s.circuit().load.node, 4);
  EXPECT_EQ(s.circuit().source.conductance, kept);
}

TEST(ResistanceCommands, AloneShowTheSettingAndAskOnRow25) {
  Terminated s;
  // Input runs out while the answer is awaited, so the screen examined is that of the waiting
  // prompt.
  s.t.run("rs\n");
  EXPECT_EQ(s.t.message(), "R =  25.00  7");
  EXPECT_FALSE(s.t.message_is_reverse());
  // The comparison stops at 44 characters (9 + 2 + 33) because the message starts in column 45 of
  // the same row.
  EXPECT_EQ(s.t.row(25).substr(0, 44), std::string(9, ' ') + "R:" + std::string(33, ' '));
  // "R: " fills columns 10 to 12, which leaves the cursor in column 13.
  EXPECT_EQ(s.t.screen.column, 13);
  EXPECT_TRUE(s.t.screen.cursor_visible);

  // A conductance of 0 has no finite reciprocal and is shown as INF.
  Terminated open;
  open.t.run("rl\n");
  EXPECT_EQ(open.t.message(), "R = INF  0");

  // An empty answer changes nothing and clears the shown setting; an answer is read as the
  // command's arguments would be.
  Terminated empty;
  empty.t.run("rs\n\n");
  // Input ends before another command word is read, so the cycle's own clearing is not reached:
  // the message was cleared by the command itself.
  EXPECT_EQ(empty.t.message(), "");
  EXPECT_EQ(empty.circuit().source.conductance, 1 / 25.0);
  Terminated answer;
  answer.t.run("rs\n75 2\n");
  EXPECT_EQ(answer.circuit().source.conductance, 1 / 75.0);
  EXPECT_EQ(answer.circuit().source.node, 2);
  Terminated bad;
  bad.t.run("rs\n0.01\n");
  EXPECT_EQ(bad.t.message(), "Illegal Resistance Value");
  EXPECT_EQ(bad.circuit().source.conductance, 1 / 25.0);
}

TEST(NodeCommands, SetTheNodeOrReportIllegalNodeValue) {
  struct Case {
    const char* script;
    const char* message;
    int source;
    int load;
  };
  // A node must be typed as an integer from 1 to 50; even 2.0 is refused. Extra words are a format
  // error and leave the node as it was.
  const Case cases[] = {
      {"source 2\n", "", 2, 0},
      {"SO 50\n", "", 50, 0},
      {"lo 4\n", "", 7, 4},
      {"so 2.0\n", "Illegal Node Value", 7, 0},
      {"so 51\n", "Illegal Node Value", 7, 0},
      {"so 0\n", "Illegal Node Value", 7, 0},
      {"so x\n", "Illegal Node Value", 7, 0},
      {"so,,\n", "Illegal Node Value", 7, 0},
      {"so 2 x\n", "Illegal Format", 7, 0},
      {"load 3 4\n", "Illegal Format", 7, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Terminated s;
    s.t.run(k.script);
    EXPECT_EQ(s.t.message(), k.message);
    EXPECT_EQ(s.circuit().source.node, k.source);
    EXPECT_EQ(s.circuit().load.node, k.load);
  }
}

TEST(NodeCommands, AloneShowTheNodeWhenSetAndAskOnRow25) {
  Terminated s;
  // The fixture's load node is 0, which counts as unset and would show no message.
  s.t.shell.circuit.load.node = 4;
  s.t.run("load\n");
  EXPECT_EQ(s.t.message(), "Input Node:   4");
  EXPECT_EQ(s.t.row(25).substr(0, 15), std::string(9, ' ') + "Node: ");
  EXPECT_EQ(s.t.screen.column, 16);

  // The shown node stays until the next command word is read.
  Terminated answered;
  answered.t.shell.circuit.load.node = 4;
  answered.t.run("lo\n9\n");
  EXPECT_EQ(answered.circuit().load.node, 9);
  EXPECT_EQ(answered.t.message(), "Input Node:   4");

  // With node 0 there is nothing to show, and the empty answer leaves it at 0.
  Terminated unset;
  unset.t.run("load\n\n");
  EXPECT_EQ(unset.t.message(), "");
  EXPECT_EQ(unset.circuit().load.node, 0);

  Terminated bad;
  bad.t.run("so\n99\n");
  EXPECT_EQ(bad.t.message(), "Illegal Node Value");
  EXPECT_EQ(bad.circuit().source.node, 7);
}

TEST(ResponseCommands, SelectAKeywordOfTheirTable) {
  struct Case {
    const char* script;
    const char* message;
    int input;
    int gain;
  };
  // Both responses start at 1, so each row also shows that the other one is untouched. A bare "r"
  // is refused although RE and RHO are keywords.
  const Case cases[] = {
      {"input v\n", "", 4, 1},
      {"INP RE\n", "", 2, 1},
      {"inp rho\n", "", 3, 1},
      {"inp mm\n", "", 5, 1},
      {"gain z\n", "", 1, 3},
      {"g y\n", "", 1, 5},
      {"g,i\n", "", 1, 4},
      {"input r\n", "Illegal Response", 1, 1},
      {"inp\n", "Illegal Response", 1, 1},
      {"inp 2\n", "Illegal Response", 1, 1},
      {"input z x\n", "Illegal Format", 1, 1},
      {"gain q\n", "Illegal Response", 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Terminated s;
    s.t.run(k.script);
    EXPECT_EQ(s.t.message(), k.message);
    EXPECT_EQ(s.circuit().inputResponse, k.input);
    EXPECT_EQ(s.circuit().gainResponse, k.gain);
  }
}

TEST(TitleCommand, TakesTheRestOfTheLineUpTo40Characters) {
  const std::string forty(40, 'x');
  struct Case {
    // A std::string, since some scripts are built from forty at run time.
    std::string script;
    const char* message;
    std::string title;
  };
  // The separator after the command word is dropped, but inner and trailing blanks are kept.
  // Control characters become blanks, so an escape sequence in a title cannot act on the terminal.
  // A title of 42 characters is reported and still stored, cut to its first 40.
  const Case cases[] = {
      {"title Matching network\n", "", "Matching network"},
      {"T   two  words  \n", "", "two  words  "},
      {"title,x\n", "", "x"},
      {"title " + forty + "\n", "", forty},
      {"title " + forty + "yz\n", "Title too Long", forty},
      {"title a\x1b[2Jb\x1a\n", "", "a [2Jb "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Terminated s;
    s.t.run(k.script);
    EXPECT_EQ(s.t.message(), k.message);
    EXPECT_EQ(s.circuit().title, k.title);
  }
}

TEST(TitleCommand, AloneAsksWithAMarkerAfterColumn42) {
  Terminated s;
  s.t.shell.circuit.title = "old";
  s.t.run("title\n");
  // The marker stands in column 43, just past the 40 columns (3 to 42) where the title is typed.
  EXPECT_EQ(s.t.row(25), "? " + std::string(40, ' ') + "<");
  EXPECT_EQ(s.t.screen.column, 3);
  // The old title is gone before an answer arrives, unlike RS and LOad, which keep their setting
  // until a legal one is given.
  EXPECT_EQ(s.circuit().title, "");

  Terminated answered;
  // The third line must be read as a command again, which shows that the answer took its whole
  // line and no more.
  answered.t.run("title\nNew one\nbogus\n");
  EXPECT_EQ(answered.circuit().title, "New one");
  EXPECT_EQ(answered.t.message(), "Illegal Command");

  Terminated empty;
  empty.t.shell.circuit.title = "old";
  empty.t.run("title\n\n");
  EXPECT_EQ(empty.circuit().title, "");

  Terminated too_long;
  too_long.t.run("title\n" + std::string(45, 'y') + "\n");
  EXPECT_EQ(too_long.t.message(), "Title too Long");
  EXPECT_EQ(too_long.circuit().title, std::string(40, 'y'));
}

TEST(SetupCommands, EndOfInputAtASecondLevelPromptEndsTheProgram) {
  // The last script ends in the middle of an answer, with no line end.
  for (const char* script : {"rs\n", "rl\n", "source\n", "load\n", "title\n", "rs\n5"}) {
    SCOPED_TRACE(script);
    Terminated s;
    // The end of input passes through the command to run_session, which closes the screen and
    // returns 0 outside a batch run, even where a setting was shown as a message.
    EXPECT_EQ(s.t.run(script), 0);
    // Here live is checked, not screen: it shows the terminal after closing, while screen keeps
    // the picture from when input ran out.
    EXPECT_FALSE(s.t.live.status_line);
    EXPECT_TRUE(s.t.live.cursor_visible);
  }
}
