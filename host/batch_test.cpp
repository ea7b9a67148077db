// Batch runs of the real programs: -c and -f scripts, their exit statuses and the message line
// on standard error, a circuit file on the command line, graph pages that do not wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fixtures.h"
#include "tests/process.h"

namespace fs = std::filesystem;

namespace {

// A circuit with its terminations and one frequency entry, as command lines.
const char* const CIRCUIT =
    "rs 50 1;rl 50 2;new elem;res r1 1 2 50;cap c1 2 0 1n;;"
    "new freq;lin 1M 10M 1M;;";

std::string run_in(const std::string& dir, const std::string& args, CommandRun* r,
                   const std::string& input = "") {
  *r = run_command("cd " + sh_quoted(dir) + " && env -u FERROLAN_PLOT_DIR TERM=dumb " +
                       sh_quoted(FERROLAN_BINARY) + " " + args,
                   input);
  return r->out;
}

class Batch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(tmp.path.empty()); }
  TempDir tmp{"batch"};
};

TEST_F(Batch, ExitStatusAndTheMessageLineOnStandardError) {
  ASSERT_TRUE(write_file(tmp.path + "/run.txt",
                         "new elem\r\nres r1 1 2 50\r\nres r2 2 2 50\r\n"
                         "\r\nlist\r\n"));
  struct Case {
    const char* args;
    int status;
    const char* err;
    const char* out_has;    // the last thing that ran
    const char* out_lacks;  // what comes after the message
  };
  const Case cases[] = {
      {"-c 'rs 50 1;list'", 0, "", "    RS =  50.00  1", "?"},
      {"-c 'list;bogus;list'", 1, "ferrolan: -c:2: Illegal Command\n", "? Illegal Command",
       "Command? list\n\n\n    RS =  INF   0\n    RL =  INF   0\nCommand? bogus\n? Illegal "
       "Command\nCommand?"},
      // A dialog's line: the entry line at line 3 is refused, and no line after it is read.
      {"-f run.txt", 1, "ferrolan: run.txt:3: Nodes must Differ\n", "? Nodes must Differ",
       "    2   res r2"},
      // Illegal Termination(s) is no error report, but a message all the same.
      {"-c 'new elem;res r1 1 2 50;;new freq;single 1M;;anal;list'", 1,
       "ferrolan: -c:7: Illegal Termination(s)\n", "Command? anal\n? Illegal Termination(s)\n",
       "Command? list"},
      {"-f missing.txt", 2, "ferrolan: missing.txt: No such file or directory\n", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    CommandRun r;
    run_in(tmp.path, k.args, &r, "list\n");
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.err, k.err);
    EXPECT_NE(r.out.find(k.out_has), std::string::npos) << r.out;
    if (*k.out_lacks != '\0') {
      // Standard input is not read, and nothing runs after the message.
      EXPECT_EQ(r.out.find(k.out_lacks, r.out.find(k.out_has) + 1), std::string::npos) << r.out;
    }
  }
}

TEST_F(Batch, DialogsReadTheirAnswersFromTheScript) {
  CommandRun r;
  // The R: prompt, an entry dialog and the limits dialog of Plot.
  run_in(tmp.path, std::string("-c '") + CIRCUIT + "rs;75;plot g m;-20 0;list' --plot-dir pages",
         &r);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("R: 75\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Limits: -20 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    RS =  75.00  1"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(tmp.path + "/pages/plot001.png"));
}

TEST_F(Batch, GraphPagesAreSavedAndDoNotWaitForReturn) {
  // Two entries, two pages; the list after Plot runs (a page waiting for Return would have
  // taken its line).
  for (const char* where : {"--plot-dir pages", "FERROLAN_PLOT_DIR=pages"}) {
    SCOPED_TRACE(where);
    fs::remove_all(tmp.path + "/pages");
    const bool option = where[0] == '-';
    const std::string script =
        std::string(CIRCUIT) + "append freq;lin 1M 5M 1M;;plot g m -20 0;list freq";
    CommandRun r =
        run_command("cd " + sh_quoted(tmp.path) + " && env TERM=dumb " +
                        (option ? "" : std::string(where) + " ") + sh_quoted(FERROLAN_BINARY) +
                        " -c " + sh_quoted(script) + (option ? std::string(" ") + where : ""),
                    "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Command? plot g m -20 0\nCommand? list freq\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(tmp.path + "/pages/plot001.png"));
    EXPECT_TRUE(fs::exists(tmp.path + "/pages/plot002.png"));
  }
}

TEST_F(Batch, CircuitFileOnTheCommandLine) {
  ASSERT_TRUE(write_file(tmp.path + "/amp.ckt", EXAMPLE_CKT));
  struct Case {
    const char* args;
    const char* input;
    int status;
    const char* err;
    const char* out_has;
  };
  const Case cases[] = {
      // Loaded and listed before the first prompt, as GET lists it.
      {"amp.ckt -c 'list elem 1'", "", 0, "", "Matching network"},
      {"amp.ckt -c 'list elem 1'", "", 0, "", "Command? list elem 1\n"},
      // A file that cannot be read: GET's message ends a batch run before its first line ...
      {"nofile.ckt -c list", "", 1, "ferrolan: nofile.ckt: Can't Open File\n",
       "? Can't Open File\n"},
      // ... while a session from standard input goes on, and ends with status 0.
      {"nofile.ckt", "list\n", 0, "", "? Can't Open File\nCommand? list\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    CommandRun r;
    run_in(tmp.path, k.args, &r, k.input);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.err, k.err);
    EXPECT_NE(r.out.find(k.out_has), std::string::npos) << r.out;
  }
  CommandRun r;
  run_in(tmp.path, "nofile.ckt -c list", &r);
  EXPECT_EQ(r.out.find("Command?"), std::string::npos) << r.out;  // no line ran
}

TEST_F(Batch, SessionFromStandardInputIsUnchanged) {
  // Messages on the way, and still status 0 and nothing on standard error.
  const std::string input = "bogus\nrs 50 1\nlist\nquit\n";
  CommandRun piped;
  run_in(tmp.path, "", &piped, input);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_NE(piped.out.find("? Illegal Command\nCommand? rs 50 1\n"), std::string::npos);
  // The same lines as a script: the same transcript up to the message, and there it ends.
  CommandRun batch;
  run_in(tmp.path, "-c 'bogus;rs 50 1;list;quit'", &batch);
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(piped.out.rfind(batch.out.substr(0, batch.out.size() - 1), 0), 0u)
      << batch.out << "\nagainst\n"
      << piped.out;
}

TEST_F(Batch, BothEditions) {
  for (const char* binary : {FERROLAN_BINARY, FERROLAN88_BINARY}) {
    SCOPED_TRACE(binary);
    const std::string program = fs::path(binary).filename().string();
    CommandRun r =
        run_command(std::string("env TERM=dumb ") + sh_quoted(binary) + " -c 'rs 50 1;bogus'", "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, program + ": -c:2: Illegal Command\n");
  }
}

}  // namespace

// TUne needs a person at a terminal: a batch run refuses it with a message and stops there.
TEST_F(Batch, TuneIsRefused) {
  CommandRun r;
  run_in(tmp.path, std::string("-c '") + CIRCUIT + "tune 2;list'", &r);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ferrolan: -c:10: Graph Terminal Required\n");
  EXPECT_NE(r.out.find("? Graph Terminal Required"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Command? list"), std::string::npos) << r.out;
}
