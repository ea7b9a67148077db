// The settings of a run: the environment variables the program heeds, read once. The program's
// main reads them at its start for the process's host and the console; a console without them
// reads them through its host's getenv when it first needs one. "" is a setting that is unset
// or empty.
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
  // For the process's host: the terminal, and where the line editor keeps its history.
  std::string term;        ///< TERM: the kind of terminal on standard output
  std::string lines;       ///< LINES: the terminal's rows where the terminal tells none
  std::string columns;     ///< COLUMNS: likewise its columns
  std::string state_home;  ///< XDG_STATE_HOME
  std::string home;        ///< HOME
};

// Every setting as getenv gives it (nullptr: unset).
Settings read_settings(const std::function<const char*(const char*)>& getenv);
