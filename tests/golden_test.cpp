// Whole sessions of the real program: a script of typed lines in, the plain transcript and the
// files it saved out, compared with the stored results in tests/golden/.
// FERROLAN_UPDATE_GOLDEN=1 rewrites the stored transcripts from the program's output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fixtures.h"
#include "tests/process.h"

namespace fs = std::filesystem;

// Runs a program over the script in dir with a plain terminal and a fixed date; its stdout.
static std::string run_script(const char* binary, const fs::path& dir, const fs::path& script) {
  std::string cmd = "cd " + sh_quoted(dir.string()) + " && TERM=dumb SOURCE_DATE_EPOCH=0 " +
                    "FERROLAN_PRINTER=PRINTER.OUT " + sh_quoted(binary) + " < " +
                    sh_quoted(script.string());
  int status = -1;
  std::string out = command_output(cmd, &status);
  EXPECT_EQ(status, 0) << "exit status of " << cmd;
  return out;
}

static void expect_golden(const std::string& actual, const fs::path& expected_path) {
  if (std::getenv("FERROLAN_UPDATE_GOLDEN") != nullptr) {
    EXPECT_TRUE(write_file(expected_path, actual)) << "cannot rewrite " << expected_path;
    return;
  }
  EXPECT_EQ(actual, read_file(expected_path)) << "differs from " << expected_path;
}

static const fs::path GOLDEN = fs::path(FERROLAN_SOURCE_DIR) / "tests" / "golden";

// The stored example file is the example the unit tests read and write.
TEST(GoldenFiles, StoredExampleCircuitIsTheTestsExample) {
  EXPECT_EQ(read_file(GOLDEN / "example.ckt"), EXAMPLE_CKT);
}

// The example circuit of every element kind typed in, listed, saved, cleared, read back and
// analysed with two response selections; the saved file has the writer's exact layout.
TEST(GoldenSession, ExampleCircuitTypedSavedReadBackAndAnalysed) {
  TempDir d("golden");
  ASSERT_FALSE(d.path.empty());
  std::string out = run_script(FERROLAN_BINARY, d.path, GOLDEN / "example.script");
  expect_golden(out, GOLDEN / "example.transcript");
  EXPECT_EQ(read_file(d.path + "/EXAMPLE.CKT"), read_file(GOLDEN / "example.ckt"));
}

// A file saved by one edition is read by the other: the earlier edition lists and analyses
// the circuit the same way.
TEST(GoldenSession, EarlierEditionReadsTheSameFile) {
  TempDir d("golden");
  ASSERT_FALSE(d.path.empty());
  fs::copy_file(GOLDEN / "example.ckt", d.path + "/EXAMPLE.CKT");
  std::string out = run_script(FERROLAN88_BINARY, d.path, GOLDEN / "edition88.script");
  expect_golden(out, GOLDEN / "edition88.transcript");
}

// The messages of a tour of wrong input, each on a line of its own.
TEST(GoldenSession, MessagesOfWrongInput) {
  TempDir d("golden");
  ASSERT_FALSE(d.path.empty());
  std::string out = run_script(FERROLAN_BINARY, d.path, GOLDEN / "messages.script");
  expect_golden(out, GOLDEN / "messages.transcript");
}
