// Whole sessions of the real program: a script of typed lines in, the plain transcript and the
// files it saved out, compared with the stored results in tests/golden/.
// FERROLAN_UPDATE_GOLDEN=1 rewrites the stored transcripts from the program's output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

static std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct GoldenDir {
  fs::path dir;
  GoldenDir() {
    char pattern[] = "/tmp/ferrolan-golden-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~GoldenDir() { fs::remove_all(dir); }
};

// Runs a program over the script in dir with a plain terminal and a fixed date; its stdout.
static std::string run_script(const char* binary, const fs::path& dir, const fs::path& script) {
  std::string cmd = "cd '" + dir.string() + "' && TERM=dumb SOURCE_DATE_EPOCH=0 " +
                    "FERROLAN_PRINTER=PRINTER.OUT '" + binary + "' < '" + script.string() + "'";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << "exit status of " << cmd;
  return out;
}

static void expect_golden(const std::string& actual, const fs::path& expected_path) {
  if (std::getenv("FERROLAN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(expected_path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, read_file(expected_path)) << "differs from " << expected_path;
}

static const fs::path GOLDEN = fs::path(FERROLAN_SOURCE_DIR) / "tests" / "golden";

// The example circuit of every element kind typed in, listed, saved, cleared, read back and
// analysed with two response selections; the saved file has the writer's exact layout.
TEST(GoldenSession, ExampleCircuitTypedSavedReadBackAndAnalysed) {
  GoldenDir d;
  std::string out = run_script(FERROLAN_BINARY, d.dir, GOLDEN / "example.script");
  expect_golden(out, GOLDEN / "example.transcript");
  EXPECT_EQ(read_file(d.dir / "EXAMPLE.CKT"), read_file(GOLDEN / "example.ckt"));
}

// A file saved by one edition is read by the other: the earlier edition lists and analyses
// the circuit the same way.
TEST(GoldenSession, EarlierEditionReadsTheSameFile) {
  GoldenDir d;
  fs::copy_file(GOLDEN / "example.ckt", d.dir / "EXAMPLE.CKT");
  std::string out = run_script(FERROLAN88_BINARY, d.dir, GOLDEN / "edition88.script");
  expect_golden(out, GOLDEN / "edition88.transcript");
}

// The messages of a tour of wrong input, each on a line of its own.
TEST(GoldenSession, MessagesOfWrongInput) {
  GoldenDir d;
  std::string out = run_script(FERROLAN_BINARY, d.dir, GOLDEN / "messages.script");
  expect_golden(out, GOLDEN / "messages.transcript");
}
