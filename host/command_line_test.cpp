/*
 * Pins down the three command line functions with tables of inputs and exact expected results.
 * Accepted argument lists are checked field by field, refused ones by their complaint word for
 * word, so rewording a message breaks a test. The splitting of -c text and the message line of a
 * batch run are tested on their own, without a parse before them.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The program name is left out of args, as the parser expects. With no arguments the count is 0
// and the pointer may be null, so the parser must not read through it.
static bool parse(std::vector<const char*> args, CommandLine* line, std::string* error) {
  return parse_command_line(static_cast<int>(args.size()), args.data(), line, error);
}

TEST(CommandLine, OptionsScriptAndFile) {
  struct Case {
    std::vector<const char*> args;
    bool batch;
    const char* commands;
    const char* script;
    const char* file;
    const char* plot_dir;
  };
  // An empty -c text still sets batch, so a batch run is told by that flag and not by commands
  // being non-empty.
  const Case cases[] = {
      {{}, false, "", "", "", ""},
      {{"amp.ckt"}, false, "", "", "amp.ckt", ""},
      {{"-c", "list;anal"}, true, "list;anal", "", "", ""},
      {{"-f", "run.txt", "amp.ckt"}, true, "", "run.txt", "amp.ckt", ""},
      {{"amp.ckt", "--plot-dir", "pages", "-c", ""}, true, "", "", "amp.ckt", "pages"},
      {{"--", "-c"}, false, "", "", "-c", ""},
      {{"-"}, false, "", "", "-", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.args));
    CommandLine line;
    std::string error;
    // A refused row ends the whole test, so the rows after it go unchecked until it parses.
    ASSERT_TRUE(parse(k.args, &line, &error)) << error;
    EXPECT_EQ(line.batch, k.batch);
    EXPECT_EQ(line.commands, k.commands);
    EXPECT_EQ(line.script_path, k.script);
    EXPECT_EQ(line.file, k.file);
    EXPECT_EQ(line.plot_dir, k.plot_dir);
    EXPECT_FALSE(line.help);
  }
}

TEST(CommandLine, WrongArgumentsAreRefused) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--verbose"}, "unknown option '--verbose'"},
      {{"-x", "amp.ckt"}, "unknown option '-x'"},
      {{"-c"}, "option '-c' needs a value"},
      {{"amp.ckt", "--plot-dir"}, "option '--plot-dir' needs a value"},
      {{"-c", "list", "-f", "run.txt"}, "only one of -c and -f, once"},
      {{"-c", "list", "-c", "anal"}, "only one of -c and -f, once"},
      {{"a.ckt", "b.ckt"}, "only one circuit file is taken ('b.ckt')"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.args));
    CommandLine line;
    std::string error;
    EXPECT_FALSE(parse(k.args, &line, &error));
    EXPECT_EQ(error, k.error);
  }
}

TEST(CommandLine, CommandsSplitIntoLines) {
  const struct {
    const char* commands;
    const char* lines;
  } cases[] = {
      {"list", "list\n"},
      {"list;anal", "list\nanal\n"},
      {"list;anal;", "list\nanal\n"},    // no empty line after a final ';'
      {"list\nanal\n", "list\nanal\n"},  // nor after a final newline
      {"new elem;res r1 1 2 50;;anal", "new elem\nres r1 1 2 50\n\nanal\n"},  // an empty line
      {";list", "\nlist\n"},
      {"", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.commands);
    EXPECT_EQ(commands_as_lines(k.commands), k.lines);
  }
}

TEST(CommandLine, MessageLineNamesTheScriptAndLine) {
  CommandLine c;
  c.batch = true;
  c.file = "amp.ckt";
  EXPECT_EQ(batch_message_line("ferrolan", c, 3, "Illegal Command"),
            "ferrolan: -c:3: Illegal Command");
  EXPECT_EQ(batch_message_line("ferrolan88", c, 0, "Can't Open File"),
            "ferrolan88: amp.ckt: Can't Open File");
  c.script_path = "runs/filter.txt";
  EXPECT_EQ(batch_message_line("ferrolan", c, 12, "Illegal Termination(s)"),
            "ferrolan: runs/filter.txt:12: Illegal Termination(s)");
}
