// The run's settings out of the environment, all at once.
#include "console/settings.h"

// Looks up each variable through the given function and copies the values into a Settings; an
// empty function acts like an environment with nothing set.
Settings read_settings(const std::function<const char*(const char*)>& getenv) {
  auto text = [&getenv](const char* name) {
    const char* value = getenv ? getenv(name) : nullptr;
    // A std::string must not be built from a null pointer, so an unset variable becomes "".
    return std::string(value != nullptr ? value : "");
  };
  Settings s;
  s.source_date_epoch = text("SOURCE_DATE_EPOCH");
  s.plot_dir = text("FERROLAN_PLOT_DIR");
  s.printer = text("FERROLAN_PRINTER");
  const char* const drives[] = {"FERROLAN_DRIVE_A", "FERROLAN_DRIVE_B", "FERROLAN_DRIVE_C",
                                "FERROLAN_DRIVE_D"};
  for (size_t i = 0; i < s.drives.size(); ++i) s.drives[i] = text(drives[i]);
  s.threads = text("FERROLAN_THREADS");
  // PATH bypasses text() to keep unset apart from empty: null leaves the optional without a value.
  const char* path = getenv ? getenv("PATH") : nullptr;
  if (path != nullptr) s.path = path;
  s.term = text("TERM");
  s.lines = text("LINES");
  s.columns = text("COLUMNS");
  s.state_home = text("XDG_STATE_HOME");
  s.home = text("HOME");
  return s;
}
