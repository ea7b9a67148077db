// The Plot command: the plot setup reads the options, then the analysis draws one graph page
// per frequency entry.
#include "analysis/driver.h"
#include "results/plot/plot_page.h"
#include "shell/commands.h"

// A Smith chart needs a finite termination at its port; that is asked after the analysis' own
// checks, so that an empty circuit says so first as every other Plot does.
static bool smith_ready(Shell& s) {
  if (!plot_is_smith(s.plot.settings, *s.con.edition)) return true;
  Analysis checked;
  if (!analysis_checks(s.con, s.circuit, checked)) return false;
  return plot_smith_ready(s.con, s.plot.settings, s.circuit);
}

void cmd_plot(Shell& s) {
  s.sh.plot_mode = PLOT_MODE_GRAPH;
  if (!plot_command(s.con, s.plot.settings)) return;
  if (!smith_ready(s)) return;
  analyze(s.con, s.circuit, s.sh.plot_mode, plot_consumer(s.plot, s.con, s.circuit));
}
