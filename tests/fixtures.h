// Fixtures the tests share: the example circuit file, temporary directories that remove
// themselves, whole files read and written as bytes, a disk that fills up, settings from a map,
// the engine's two-port of a circuit at one frequency.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "analysis/matrix.h"

// The example circuit of every element kind, byte for byte as the writer lays it out in a
// file (tests/golden/example.ckt holds the same bytes). Defined here, not in fixtures.cpp, so
// that a test file may derive its own constants from it at namespace scope.
inline const std::string EXAMPLE_CKT =
    "Matching network\r\n"
    "\r\n"
    "    RS =  50.00  1\r\n"
    "    RL =  INF   3\r\n"
    "\r\n"
    "  1   RES         R1  1  2        50.0000 \r\n"
    "  2   CAP         C1  2  0        10.0000p     200.0   1.0000M\r\n"
    "  3   IND         L1  2  3         2.2000u\r\n"
    "  4  LINE        TL1  3  0        50.0000     0.2500 100.0000M\r\n"
    "  5 XFRMR         T1  1  0  2  0   1.0000u   4.0000u   0.9500\r\n"
    "  6  XTAL         Y1  2  3         5.0000f  20.0000m   4.0000p    0.0\r\n"
    "  7 TRANS         Q1  1  2  0      1.0000k  40.0000m  10.0000p   1.0000p   25.0\r\n"
    "\r\n"
    "\r\n"
    "  1    LIN    1.0000M   10.0000M    1.0000M\r\n"
    "  2    LOG    1.0000k    1.0000G   60\r\n"
    "  3 SINGLE   14.3182M\r\n";

// A fresh directory /tmp/ferrolan-<what>-XXXXXX, removed with everything in it when the record
// goes. path is empty when no directory could be made (and then nothing is removed).
struct TempDir {
  explicit TempDir(const char* what);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;  ///< without a trailing '/'
};

// How many regular files (not directories) dir holds; 0 when it cannot be read.
int regular_files_in(const std::string& dir);

// The current directory is dir while the record lives and the one before it afterwards.
// entered is false (and nothing changes) when dir is empty or cannot be entered.
struct CurrentDir {
  explicit CurrentDir(const std::string& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;
  std::filesystem::path before;
  bool entered = false;
};

// While the record lives no file of this process may grow beyond `bytes`, as on a disk that
// fills up: a write past it fails (SIGXFSZ is ignored meanwhile). Then the limit and the signal's
// handling are as they were.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  struct rlimit before {};
  void (*handler)(int) = nullptr;  ///< SIGXFSZ's handling before
};

// The bytes of the file at path; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Replaces the file at path by bytes; false when it could not be written in full.
bool write_file(const std::filesystem::path& path, std::string_view bytes);

// A getenv for Host that looks names up in env as it is at each call (nullptr when unset);
// env must outlive it.
std::function<const char*(const char*)> settings_from(
    const std::map<std::string, std::string>& env);

// The reduced two-port of the circuit at frequency f as the engine builds it, each step of the
// set-up checked.
TwoPort engine_two_port(const Circuit& c, double f);
