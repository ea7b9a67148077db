// The shared test fixtures: the example circuit, temporary directories and files, settings, the
// engine's two-port.
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The fixtures here come in two sorts: guards, whose constructor changes the disk or the process
// and whose destructor undoes it, and plain functions that report failure through an empty or
// false result. Each guard keeps in a member what its destructor needs, so a constructor that
// failed leaves a mark that turns the undoing off.
TempDir::TempDir(const char* what) {
  std::string pattern = std::string("/tmp/ferrolan-") + what + "-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TempDir::~TempDir() {
  if (path.empty()) return;
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

CurrentDir::CurrentDir(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code error;
  before = fs::current_path(error);
  if (error) return;
  fs::current_path(dir, error);
  entered = !error;
}

CurrentDir::~CurrentDir() {
  if (!entered) return;
  std::error_code ignored;
  fs::current_path(before, ignored);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &before);
  // The signal is silenced before the limit drops, since its default action would end the process
  // at the first oversized write.
  handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // Only the soft limit is lowered; with the hard limit as it was, an unprivileged process can
  // raise the soft one again.
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, handler);
}

std::string read_file(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  std::string bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // A read that fails midway yields nothing at all, not the part already collected.
  return failed ? "" : bytes;
}

bool write_file(const fs::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the condition so that it happens even after a short write, and
  // because buffered bytes may fail only when flushed there.
  return std::fclose(f) == 0 && written;
}

std::function<const char*(const char*)> settings_from(
    const std::map<std::string, std::string>& env) {
  // The map is captured by reference, and the pointer handed out is into the map's own string, so
  // it lasts only until that entry is changed or erased.
  return [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

TwoPort engine_two_port(const Circuit& c, double f) {
  Analysis a;
  EXPECT_TRUE(map_nodes(a, c));
  EXPECT_TRUE(allocate_matrix(a));
  set_frequency(a, f);
  build_matrix(a);
  return a.port;
}

int regular_files_in(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) ++n;
  }
  return n;
}
