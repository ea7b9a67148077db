// Tests of host files: names found whatever their case, the printer and atomic saves.
#include "console/host_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory that is also the current directory, and a console whose settings
// come from a map.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.entered);
    con.host.getenv = settings_from(env);
  }
  TempDir tmp{"host"};
  CurrentDir here{tmp.path};
  std::map<std::string, std::string> env;
  Console con;
};

TEST_F(HostFilesTest, FindsExistingEntriesWhateverTheirCase) {
  fs::create_directories("Work/sub");
  write_file("Work/sub/amp.ckt", "x");
  env["FERROLAN_DRIVE_B"] = tmp.path + "/Work";
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"WORK\\SUB\\AMP.CKT", "Work/sub/amp.ckt"},
      {"WORK\\SUB\\NEW.CKT", "Work/sub/NEW.CKT"},
      {"NEW\\X.CKT", "NEW/X.CKT"},
      {"B:SUB\\AMP.CKT", tmp.path + "/Work/sub/amp.ckt"},
      {"B:\\SUB\\AMP.CKT", tmp.path + "/Work/sub/amp.ckt"},
      {"B:AMP.CKT", tmp.path + "/Work/AMP.CKT"},
      {"B:", tmp.path + "/Work"},
      {"WORK\\", "Work"},
      {"", "."},
      {"\\TMP\\", "/tmp"},
      {"WORK\\SUB\\AMP.", "Work/sub/AMP"},
      {"C:AMP.CKT", ""},  // no setting for C:
      {"E:AMP.CKT", ""},
      {"WORK\\\\AMP.CKT", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dos);
    EXPECT_EQ(host_path(con, k.dos), k.host);
  }
}

TEST_F(HostFilesTest, PrefersTheExactNameWhenTwoDifferOnlyInCase) {
  write_file("amp.ckt", "a");
  write_file("AMP.CKT", "b");
  write_file("Amp.Ckt", "c");
  EXPECT_EQ(host_path(con, "AMP.CKT"), "AMP.CKT");
  fs::remove("AMP.CKT");
  EXPECT_EQ(host_path(con, "AMP.CKT"), "Amp.Ckt");  // the lowest in byte order
}

TEST_F(HostFilesTest, ListsOnlyOrdinaryVisibleFilesSorted) {
  write_file("b.ckt", "");
  write_file("A.CKT", "");
  write_file(".hidden.ckt", "");
  fs::create_directory("dir.ckt");
  fs::create_symlink("b.ckt", "link.ckt");
  fs::create_symlink("dir.ckt", "dirlink.ckt");
  EXPECT_EQ(host_ordinary_files("."), (std::vector<std::string>{"A.CKT", "b.ckt", "link.ckt"}));
  EXPECT_TRUE(host_ordinary_files("missing").empty());
}

TEST_F(HostFilesTest, DirectoryWithEntriesNeedsAVisibleOneBesidesDotAndDotDot) {
  fs::create_directory("empty");
  fs::create_directory("full");
  write_file("full/x", "");
  fs::create_directory("hidden");
  write_file("hidden/.profile", "");
  fs::create_directory("hidden/.cache");
  fs::create_directory("subdir");
  fs::create_directory("subdir/work");
  EXPECT_FALSE(host_directory_has_entries("empty"));
  EXPECT_TRUE(host_directory_has_entries("full"));
  EXPECT_FALSE(host_directory_has_entries("hidden"));  // a search finds no hidden entry
  EXPECT_TRUE(host_directory_has_entries("subdir"));   // a subdirectory is an entry
  EXPECT_FALSE(host_directory_has_entries("missing"));
  EXPECT_TRUE(host_is_directory("empty"));
  EXPECT_FALSE(host_is_directory("full/x"));
}

TEST_F(HostFilesTest, OpensOnlyOrdinaryFilesForReading) {
  write_file("amp.ckt", "abc");
  fs::create_directory("sub");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  std::FILE* f = host_open_read("amp.ckt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'a');
  std::fclose(f);
  EXPECT_EQ(host_open_read("sub"), nullptr);
  EXPECT_EQ(host_open_read("pipe"), nullptr);  // and does not wait for a writer
  EXPECT_EQ(host_open_read("missing"), nullptr);
}

TEST_F(HostFilesTest, CommitReplacesTheOldFileAndKeepsItsPermissions) {
  write_file("AMP.CKT", "old");
  chmod("AMP.CKT", 0640);
  AtomicFile f;
  ASSERT_TRUE(atomic_open(f, "AMP.CKT"));
  std::fputs("new", f.file);
  EXPECT_EQ(read_file("AMP.CKT"), "old");  // untouched until the commit
  ASSERT_TRUE(atomic_commit(f));
  EXPECT_EQ(read_file("AMP.CKT"), "new");
  struct stat st {};
  ASSERT_EQ(stat("AMP.CKT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(host_ordinary_files("."), std::vector<std::string>{"AMP.CKT"});
  EXPECT_EQ(regular_files_in(tmp.path), 1);  // no new file left behind
}

TEST_F(HostFilesTest, AbandonedSaveLeavesTheOldFileAndNoLeftovers) {
  write_file("AMP.CKT", "old");
  {
    AtomicFile f;
    ASSERT_TRUE(atomic_open(f, "AMP.CKT"));
    std::fputs("half a circu", f.file);
  }  // destroyed without a commit, as when a Ctrl-Break unwinds a save
  EXPECT_EQ(read_file("AMP.CKT"), "old");
  EXPECT_EQ(regular_files_in(tmp.path), 1);
}

// A save killed outright leaves its new file; the next save to that name removes it, and only
// such files: not those of a live process, of another name, or of another pattern.
TEST_F(HostFilesTest, NextSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
  write_file("AMP.CKT", "old");
  pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    AtomicFile f;
    if (atomic_open(f, "AMP.CKT")) {
      std::fputs("half", f.file);
      std::fflush(f.file);
    }
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::string left;  // its serial number depends on the saves this process made before
  for (auto& e : fs::directory_iterator(tmp.path)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".AMP.CKT.~" + std::to_string(killed) + "-")) left = name;
  }
  ASSERT_NE(left, "");

  const std::string dead = std::to_string(killed);
  const std::string live = std::to_string(getppid());
  const std::vector<std::string> kept = {
      ".AMP.CKT.~" + live + "-3",                      // its writer is still running
      ".AMP.CKT.~" + std::to_string(getpid()) + "-9",  // this process's own
      ".AMP.CKT.~" + dead + "-1x",                     // not the pattern
      ".AMP.CKT.~" + dead + "-",                       // not the pattern
      ".AMP.CKT.~0" + dead + "-1",                     // not the pattern
      ".AMP.CKT.~" + dead,                             // not the pattern
      ".AMP.CKT~" + dead + "-1",                       // not the pattern
      ".AMP.CK.~" + dead + "-1",                       // another name
      ".OTHER.CKT.~" + dead + "-1",                    // another name
      "AMP.CKT.~" + dead + "-1",                       // not hidden
  };
  for (const std::string& name : kept) ASSERT_TRUE(write_file(name, "keep"));
  fs::create_directory(".AMP.CKT.~" + dead + "-2");  // not a file

  AtomicFile f;
  ASSERT_TRUE(atomic_open(f, "AMP.CKT"));
  std::fputs("new", f.file);
  ASSERT_TRUE(atomic_commit(f));
  EXPECT_EQ(read_file("AMP.CKT"), "new");
  EXPECT_FALSE(fs::exists(left));
  for (const std::string& name : kept) EXPECT_EQ(read_file(name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(".AMP.CKT.~" + dead + "-2"));
}

TEST_F(HostFilesTest, SaveFailingHalfWayLeavesTheOldFile) {
  write_file("AMP.CKT", "old");
  AtomicFile f;
  ASSERT_TRUE(atomic_open(f, "AMP.CKT"));
  bool committed;
  {
    // The disk fills up half way: no file of this process may grow beyond 100 bytes.
    FileSizeLimit full(100);
    std::string text(4000, 'x');
    std::fwrite(text.data(), 1, text.size(), f.file);
    committed = atomic_commit(f);
  }
  EXPECT_FALSE(committed);
  EXPECT_EQ(read_file("AMP.CKT"), "old");
  EXPECT_EQ(regular_files_in(tmp.path), 1);
}

// The disk writing started half way through a long save changes neither the old file before the
// commit nor the new file's bytes; on a pipe it does nothing.
TEST_F(HostFilesTest, WritebackStartedHalfWayKeepsTheOldFileUntilTheCommit) {
  write_file("AMP.CSV", "old");
  AtomicFile f;
  ASSERT_TRUE(atomic_open(f, "AMP.CSV"));
  const std::string first(300000, 'a'), second(70001, 'b');
  ASSERT_EQ(std::fwrite(first.data(), 1, first.size(), f.file), first.size());
  ASSERT_EQ(std::fflush(f.file), 0);
  start_writeback(fileno(f.file));
  EXPECT_EQ(read_file("AMP.CSV"), "old");
  ASSERT_EQ(std::fwrite(second.data(), 1, second.size(), f.file), second.size());
  start_writeback(fileno(f.file));  // with part of it still in the buffer
  ASSERT_TRUE(atomic_commit(f));
  EXPECT_EQ(read_file("AMP.CSV"), first + second);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  start_writeback(ends[1]);
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  char got = 0;
  EXPECT_EQ(read(ends[0], &got, 1), 1);
  EXPECT_EQ(got, 'x');
  close(ends[0]);
  close(ends[1]);
}

TEST_F(HostFilesTest, CannotSaveOverADirectoryOrIntoAMissingOne) {
  fs::create_directory("AMP.CKT");
  AtomicFile f;
  EXPECT_FALSE(atomic_open(f, "AMP.CKT"));
  EXPECT_FALSE(atomic_open(f, "missing/AMP.CKT"));
  EXPECT_EQ(f.file, nullptr);
}

TEST_F(HostFilesTest, SaveThroughALinkReplacesTheFileItPointsAt) {
  write_file("real.ckt", "old");
  fs::create_symlink("real.ckt", "AMP.CKT");
  AtomicFile f;
  ASSERT_TRUE(atomic_open(f, "AMP.CKT"));
  std::fputs("new", f.file);
  ASSERT_TRUE(atomic_commit(f));
  EXPECT_TRUE(fs::is_symlink("AMP.CKT"));
  EXPECT_EQ(read_file("real.ckt"), "new");
}

TEST_F(HostFilesTest, PrinterSettingIsAppendedTo) {
  env["FERROLAN_PRINTER"] = tmp.path + "/printer.out";
  env["PATH"] = tmp.path + "/nowhere";
  EXPECT_TRUE(printer_available(con));
  for (const char* text : {"one\r\n", "two\f"}) {
    std::FILE* p = open_printer(con);
    ASSERT_NE(p, nullptr);
    std::fputs(text, p);
    EXPECT_TRUE(close_printer(p));
  }
  EXPECT_EQ(read_file("printer.out"), "one\r\ntwo\f");
}

TEST_F(HostFilesTest, WithoutSettingOrSpoolerThereIsNoPrinter) {
  env["PATH"] = tmp.path + "/nowhere:relative";
  EXPECT_FALSE(printer_available(con));
  EXPECT_EQ(open_printer(con), nullptr);
}

TEST_F(HostFilesTest, SpoolerOnPathReceivesTheJob) {
  fs::create_directory("bin");
  const std::string out = tmp.path + "/job.out";
  write_file("bin/lp", "#!/bin/sh\necho 'request id is 1'\ncat > '" + out + "'\n");
  chmod("bin/lp", 0755);
  env["PATH"] = tmp.path + "/bin";
  ASSERT_TRUE(printer_available(con));
  std::FILE* p = open_printer(con);
  ASSERT_NE(p, nullptr);
  std::fputs("listing\r\n\f", p);
  EXPECT_TRUE(close_printer(p));
  EXPECT_EQ(read_file(out), "listing\r\n\f");
}

TEST_F(HostFilesTest, FailingSpoolerIsReportedAtClose) {
  fs::create_directory("bin");
  write_file("bin/lp", "#!/bin/sh\ncat > /dev/null\nexit 3\n");
  chmod("bin/lp", 0755);
  env["PATH"] = tmp.path + "/bin";
  std::FILE* p = open_printer(con);
  ASSERT_NE(p, nullptr);
  std::fputs("x", p);
  EXPECT_FALSE(close_printer(p));
}

}  // namespace
