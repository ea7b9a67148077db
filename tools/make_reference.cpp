// Writes the reference's generated files from shell/reference_text.cpp: the marked part of
// man/ferrolan.1 and the whole of docs/reference.md.
//   build/ferrolan_reference SOURCE_DIR     rewrites them in the source tree
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/reference.h"
#include "shell/reference_files.h"

// Both generated files are brought up to date in one run: the manual page is read, its marked part
// replaced in memory, and only then is anything written. A page that cannot be read or has no
// marks therefore ends the run with both files untouched. Wrong usage exits with 2, a failure with
// 1.
static bool read_all(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

static bool write_all(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  std::string man;
  if (!read_all(dir + "/" + REF_MAN_PAGE, &man)) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], REF_MAN_PAGE);
    return 1;
  }
  std::string updated;
  if (!ref_man_page_with_reference(man, &updated)) {
    std::fprintf(stderr, "%s: %s has no reference marks\n", argv[0], REF_MAN_PAGE);
    return 1;
  }
  // The manual page goes first, and if it fails the second file is not attempted.
  if (!write_all(dir + "/" + REF_MAN_PAGE, updated) ||
      !write_all(dir + "/" + REF_MARKDOWN, ref_markdown())) {
    std::fprintf(stderr, "%s: cannot write the files\n", argv[0]);
    return 1;
  }
  return 0;
}
