#include "console/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/services.h"
#include "tests/fixtures.h"

// Each variable lands in its field; unset and empty read alike, except PATH, where an empty
// value is a search path of no directories and an unset one the usual directories.
TEST(Settings, EachVariableInItsField) {
  std::map<std::string, std::string> env = {{"SOURCE_DATE_EPOCH", "86400"},
                                            {"FERROLAN_PLOT_DIR", "/tmp/pages"},
                                            {"FERROLAN_PRINTER", "prn.txt"},
                                            {"FERROLAN_DRIVE_B", "/b"},
                                            {"FERROLAN_DRIVE_D", "/d"},
                                            {"FERROLAN_THREADS", "2"},
                                            {"PATH", ""},
                                            {"FERROLAN_DRIVE_E", "/e"},
                                            {"TERM", "xterm"},
                                            {"COLUMNS", "132"},
                                            {"XDG_STATE_HOME", "/state"},
                                            {"HOME", "/home/rf"}};
  Settings s = read_settings(settings_from(env));
  EXPECT_EQ(s.source_date_epoch, "86400");
  EXPECT_EQ(s.plot_dir, "/tmp/pages");
  EXPECT_EQ(s.printer, "prn.txt");
  EXPECT_EQ(s.drives, (std::array<std::string, 4>{"", "/b", "", "/d"}));
  EXPECT_EQ(s.threads, "2");
  EXPECT_EQ(s.path, std::optional<std::string>(""));
  EXPECT_EQ(s.term, "xterm");
  EXPECT_EQ(s.lines, "");
  EXPECT_EQ(s.columns, "132");
  EXPECT_EQ(s.state_home, "/state");
  EXPECT_EQ(s.home, "/home/rf");
  env.clear();
  Settings none = read_settings(settings_from(env));
  EXPECT_EQ(none.source_date_epoch, "");
  EXPECT_EQ(none.drives, (std::array<std::string, 4>{}));
  EXPECT_FALSE(none.path.has_value());
  EXPECT_FALSE(read_settings(nullptr).path.has_value());
}

// The run reads its settings once: a change of the environment afterwards is not seen.
TEST(Settings, ReadOnceForTheRun) {
  std::map<std::string, std::string> env = {{"FERROLAN_PLOT_DIR", "/one"}};
  Console c;
  int reads = 0;
  auto from_env = settings_from(env);
  c.host.getenv = [&](const char* name) {
    ++reads;
    return from_env(name);
  };
  EXPECT_EQ(run_settings(c).plot_dir, "/one");
  const int first = reads;
  env["FERROLAN_PLOT_DIR"] = "/two";
  EXPECT_EQ(run_settings(c).plot_dir, "/one");
  EXPECT_EQ(reads, first);
}
