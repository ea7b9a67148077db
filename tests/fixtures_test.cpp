// Tests of the shared test fixtures.
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

// The fixtures are tried against the real file system and the real process limits. Guards are
// created in an inner block, so that the checks after it see what their destructors left behind.
// Most tests put their files in a TempDir of their own and stop at once if none could be made.
TEST(TempDir, EachIsFreshAndGoesWithEverythingInIt) {
  TempDir other("fixture");
  ASSERT_FALSE(other.path.empty());
  ASSERT_TRUE(write_file(other.path + "/keep", "k"));
  std::string gone;
  {
    TempDir d("fixture");
    ASSERT_FALSE(d.path.empty());
    EXPECT_NE(d.path, other.path);
    EXPECT_EQ(d.path.rfind("/tmp/ferrolan-fixture-", 0), 0u) << d.path;
    EXPECT_TRUE(fs::is_empty(d.path));
    fs::create_directories(d.path + "/sub/deeper");
    ASSERT_TRUE(write_file(d.path + "/sub/deeper/x", "x"));
    // The link leads to the other directory, whose file must still be readable after this one has
    // been removed.
    fs::create_directory_symlink(other.path, d.path + "/link");  // removed, not followed
    gone = d.path;
  }
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_EQ(read_file(other.path + "/keep"), "k");
}

TEST(CurrentDir, EntersTheDirectoryAndReturnsOrChangesNothing) {
  TempDir d("fixture");
  ASSERT_FALSE(d.path.empty());
  const fs::path start = fs::current_path();
  {
    CurrentDir here(d.path);
    EXPECT_TRUE(here.entered);
    EXPECT_EQ(fs::current_path(), fs::path(d.path));
  }
  EXPECT_EQ(fs::current_path(), start);
  // The empty name is turned down before any system call, the missing one by the failed change of
  // directory; both must leave entered false, so the destructor does nothing.
  for (const std::string& dir : {std::string(), d.path + "/missing"}) {
    SCOPED_TRACE(dir);
    CurrentDir here(dir);
    EXPECT_FALSE(here.entered);
    EXPECT_EQ(fs::current_path(), start);
  }
  EXPECT_EQ(fs::current_path(), start);
}

TEST(FileBytes, WrittenBytesReadBackExactly) {
  TempDir d("fixture");
  ASSERT_FALSE(d.path.empty());
  const std::string path = d.path + "/bytes";
  // The length 6 is given because the text holds a zero byte, at which a plain C string would end.
  // With the 100000 letters the file has 100006 bytes, more than the 65536-byte buffer of
  // read_file, so its loop must join at least two pieces.
  const std::string bytes = std::string("a\r\n\0\x1a\xff", 6) + std::string(100000, 'z');
  ASSERT_TRUE(write_file(path, bytes));
  EXPECT_EQ(read_file(path), bytes);
  ASSERT_TRUE(write_file(path, "short"));  // a write replaces what was there
  EXPECT_EQ(read_file(path), "short");
  ASSERT_TRUE(write_file(path, ""));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(FileBytes, MissingOrUnwritablePlacesFail) {
  TempDir d("fixture");
  ASSERT_FALSE(d.path.empty());
  EXPECT_EQ(read_file(d.path + "/missing"), "");
  EXPECT_EQ(read_file(d.path), "");  // a directory has no bytes to read
  EXPECT_FALSE(write_file(d.path + "/missing/x", "x"));
  EXPECT_FALSE(write_file(d.path, "x"));
  // Opening a file for writing does not create the directories above it, so the failed write
  // leaves no trace.
  EXPECT_FALSE(fs::exists(d.path + "/missing"));
}

TEST(SettingsFrom, LooksNamesUpInTheMapAsItIsNow) {
  std::map<std::string, std::string> env = {{"A", "1"}};
  auto getenv = settings_from(env);
  EXPECT_STREQ(getenv("A"), "1");
  EXPECT_EQ(getenv("B"), nullptr);
  // Both changes come after the lookup function was made, and an empty value must stay distinct
  // from an unset name, which gives nullptr.
  env["B"] = "";
  env["A"] = "2";
  EXPECT_STREQ(getenv("B"), "");
  EXPECT_STREQ(getenv("A"), "2");
}

TEST(FileSizeLimit, AWritePastItFailsAndAfterItWritesWork) {
  TempDir d("fixture");
  ASSERT_FALSE(d.path.empty());
  const std::string path = d.path + "/big";
  const std::string bytes(4000, 'x');
  bool written;
  {
    FileSizeLimit full(100);
    written = write_file(path, bytes);  // fails instead of ending the process
  }
  EXPECT_FALSE(written);
  // The first 100 of the 4000 bytes still reach the disk; the failure concerns the rest, so a
  // failed write_file can leave a cut-off file.
  EXPECT_EQ(fs::file_size(path), 100u);
  EXPECT_TRUE(write_file(path, bytes));
  EXPECT_EQ(read_file(path), bytes);
}
