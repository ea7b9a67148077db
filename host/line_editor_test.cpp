/*
 * Runs history_file_path over pairs of XDG_STATE_HOME and HOME: an absolute state directory wins,
 * a null, empty or relative one falls back to HOME, and without a usable home the path is empty.
 */
#include "host/line_editor.h"

#include <gtest/gtest.h>

TEST(History, KeptUnderTheStateDirectory) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/var/state", "/home/u", "/var/state/ferrolan/history"},
      {nullptr, "/home/u", "/home/u/.local/state/ferrolan/history"},
      {"", "/home/u", "/home/u/.local/state/ferrolan/history"},
      {"relative/state", "/home/u", "/home/u/.local/state/ferrolan/history"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    EXPECT_EQ(history_file_path(k.xdg, k.home), k.expected);
  }
}
