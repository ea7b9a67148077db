// Tests of the file name rules and the directory listing.
#include "console/filenames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/fixtures.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& path) { write_file(path, "x"); }

// A temporary current directory with some files; drive B: is a directory with a subdirectory
// WORK, drive C: an empty directory, D: has no setting.
class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.entered);
    fs::create_directories("driveb/work");
    fs::create_directories("drivec");
    fs::create_directories("sub");
    env["FERROLAN_DRIVE_B"] = tmp.path + "/driveb";
    env["FERROLAN_DRIVE_C"] = tmp.path + "/drivec";
    con.host.getenv = settings_from(env);
    con.host.write = [this](std::string_view b) { out.append(b); };
  }
  // The completed name, or "-" when check_file_name rejects it.
  std::string checked(const std::string& typed, const char* ext = "CKT") {
    std::string name = typed;
    if (check_file_name(con, ' ', "", ext, &name) == 0) {
      EXPECT_EQ(name, typed) << "a rejected name is left as typed";
      return "-";
    }
    return name;
  }
  std::string listed(const std::string& pattern) {
    out.clear();
    if (list_directory(con, ' ', "", "CKT", pattern) == 0) {
      EXPECT_EQ(out, "") << "a rejected pattern writes nothing";
      return "-";
    }
    return out;
  }
  TempDir tmp{"names"};
  CurrentDir here{tmp.path};
  std::map<std::string, std::string> env;
  Console con;
  std::string out;
};

TEST(CharIn, FindsCharactersButNeverTheTerminator) {
  EXPECT_EQ(char_in("ABCD", 'C'), 1);
  EXPECT_EQ(char_in("ABCD", 'c'), 0);
  EXPECT_EQ(char_in("ABCD", 0), 0);
  EXPECT_EQ(char_in("", 'A'), 0);
  EXPECT_EQ(char_in("a\xff", 0xFF), 1);
}

TEST_F(FileNamesTest, TypedNamesAgainstTheNameCheckAndThePatternRules) {
  struct Case {
    const char* typed;
    const char* checked;  // completed by check_file_name, "-" for rejected
    bool pattern_ok;      // accepted by list_directory
  } cases[] = {
      {"amp", "AMP.CKT", true},
      {"b:amp", "B:AMP.CKT", true},
      {"B:amp", "B:AMP.CKT", true},
      {"d:amp", "D:AMP.CKT", true},  // the name is fine; the drive cannot be opened later
      {"e:amp", "-", false},
      {"amp.net", "AMP.NET", true},
      {"amp.", "AMP.", true},
      {"abcdefgh", "ABCDEFGH.CKT", true},
      {"abcdefghi", "-", false},
      {"amp.cktx", "-", false},
      {"a*", "-", true},
      {"amp.?", "-", true},
      {"*.*", "-", true},
      {"a*b", "-", false},
      {"amp.c.d", "-", false},
      {"a+b", "-", false},
      {"a b", "-", false},
      {"a\xe9", "-", false},
      {"a;b", "-", false},
      {"a=b", "-", false},
      {"a<b", "-", false},
      {"a/b", "-", false},
      {"..\\amp", "-", false},
      {"sub\\amp", "SUB\\AMP.CKT", true},
      {"SUB\\amp", "SUB\\AMP.CKT", true},
      {"nosuch\\amp", "-", false},
      {"b:\\work\\amp", "B:\\WORK\\AMP.CKT", true},
      {"b:work\\amp", "B:WORK\\AMP.CKT", true},
      {"b:\\nowork\\amp", "-", false},
      {"c:\\amp", "-", false},  // the root of C: is empty
      {"c:amp", "C:AMP.CKT", true},
      {"d:\\amp", "-", false},  // no setting for D:
      {"\\tmp\\amp", "\\TMP\\AMP.CKT", true},
      {":amp", "AMP.CKT", true},
      {"::amp", "-", false},
      {"sub\\", "-", true},
      {"b:", "-", true},
      {".ckt", "-", true},
      {"", "-", true},
      {"amp.*", "-", true},
      {"am?", "-", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    EXPECT_EQ(checked(k.typed), k.checked);
    EXPECT_EQ(listed(k.typed) != "-", k.pattern_ok);
  }
}

TEST_F(FileNamesTest, DirectoryPartLongerThanSixtyFiveIsRejected) {
  std::string part(64, 'A');  // with its backslash, 65 characters
  fs::create_directory(part);
  EXPECT_EQ(checked(part + "\\x"), part + "\\X.CKT");
  std::string longer(65, 'B');
  fs::create_directory(longer);
  EXPECT_EQ(checked(longer + "\\x"), "-");
}

TEST_F(FileNamesTest, ResponseFilesTakeTheirOwnDefaultExtension) {
  EXPECT_EQ(checked("out", "AC"), "OUT.AC");
  EXPECT_EQ(checked("out.txt", "AC"), "OUT.TXT");
  EXPECT_EQ(checked("out", ""), "OUT");
}

TEST_F(FileNamesTest, ListsMatchingFilesFiveToALine) {
  for (const char* n : {"a.ckt", "B.CKT", "c.Ckt", "d.ckt", "e.ckt", "f.ckt", "g.net"}) touch(n);
  fs::create_directory("h.ckt");  // directories are not listed
  touch(".i.ckt");                // nor hidden files
  touch("longername.ckt");        // nor names that are no DOS names
  touch("a\\b.ckt");              // (a backslash is no part of a DOS name)
  EXPECT_EQ(listed(""),
            "A       .CKT    B       .CKT    C       .CKT    D       .CKT    E       .CKT\r\n"
            "F       .CKT    \r\n");
  EXPECT_EQ(listed("*.net"), "G       .NET    \r\n");
  EXPECT_EQ(listed("*.xyz"), "\r\n");
  EXPECT_EQ(listed("?.*"),
            "A       .CKT    B       .CKT    C       .CKT    D       .CKT    E       .CKT\r\n"
            "F       .CKT    G       .NET    \r\n");
}

TEST_F(FileNamesTest, AFullLastLineIsFollowedByAnEmptyOne) {
  for (const char* n : {"a.ckt", "b.ckt", "c.ckt", "d.ckt", "e.ckt"}) touch(n);
  EXPECT_EQ(listed("*"),
            "A       .CKT    B       .CKT    C       .CKT    D       .CKT    E       .CKT\r\n"
            "\r\n");
}

TEST_F(FileNamesTest, NameWithoutExtensionIsPaddedWhereThePointWouldBe) {
  touch("readme");
  touch("amp.c");
  touch("amp.ck");
  EXPECT_EQ(listed("*."),
            "README      "
            "    \r\n");
  EXPECT_EQ(listed("readme."),
            "README      "
            "    \r\n");
  // "?" also matches the end of a shorter extension.
  EXPECT_EQ(listed("amp.?"), "AMP     .C      \r\n");
  EXPECT_EQ(listed("amp.??"), "AMP     .C      AMP     .CK     \r\n");
}

TEST_F(FileNamesTest, ListsOtherDrivesAndDirectories) {
  touch("driveb/x.ckt");
  touch("driveb/work/y.ckt");
  touch("sub/z.ckt");
  EXPECT_EQ(listed("b:"), "X       .CKT    \r\n");
  EXPECT_EQ(listed("B:\\WORK\\"), "Y       .CKT    \r\n");
  EXPECT_EQ(listed("sub\\*.ckt"), "Z       .CKT    \r\n");
  EXPECT_EQ(listed("d:"), "\r\n");  // a drive without a setting has no files
  touch("drivec/.hidden");
  EXPECT_EQ(listed("c:\\"), "-");  // a root holding only hidden entries is empty to a search
  EXPECT_EQ(listed("nosuch\\"), "-");
}

TEST_F(FileNamesTest, NamesDifferingOnlyInCaseAreListedOnce) {
  touch("amp.ckt");
  touch("AMP.CKT");
  EXPECT_EQ(listed(""), "AMP     .CKT    \r\n");
}

}  // namespace
