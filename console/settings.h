// The settings of a run: the environment variables the program heeds, read once, through the
// host's getenv, when the run first needs one of them. "" is a setting that is unset or empty.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

struct Settings {
  std::string source_date_epoch;      ///< SOURCE_DATE_EPOCH: seconds since 1970 for the date
  std::string plot_dir;               ///< FERROLAN_PLOT_DIR: where graph pages are saved
  std::string printer;                ///< FERROLAN_PRINTER: the file the printer writes
  std::array<std::string, 4> drives;  ///< FERROLAN_DRIVE_A .. _D: the directory of each drive
  std::string threads;                ///< FERROLAN_THREADS: the threads of a long sweep
  std::optional<std::string> path;    ///< PATH, where the spooler is looked for (unset: none)
};

// Every setting as getenv gives it (nullptr: unset).
Settings read_settings(const std::function<const char*(const char*)>& getenv);
