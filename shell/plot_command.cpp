// The Plot command: the plot setup reads the options, then the analysis draws one graph page
// per frequency entry.
#include "analysis/driver.h"
#include "results/plot/plot_page.h"
#include "shell/commands.h"

void cmd_plot(Shell& s) {
  s.sh.plot_mode = PLOT_MODE_GRAPH;
  if (!plot_command(s.con, s.plot.settings)) return;
  if (!plot_smith_ready(s.con, s.plot.settings, s.circuit)) return;
  analyze(s.con, s.circuit, s.sh.plot_mode, plot_consumer(s.plot, s.con, s.circuit));
}
