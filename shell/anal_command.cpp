// ANal: the analysis with its results as the response table.
#include "analysis/driver.h"
#include "console/services.h"
#include "results/table.h"
#include "shell/commands.h"

void cmd_anal(Shell& s) {
  s.sh.plot_mode = PLOT_MODE_TABLE;
  if (!expect_end_of_line(s.con)) return;
  TableState table;
  analyze(s.con, s.circuit, s.sh.plot_mode, table_consumer(s.con, s.circuit, table));
}
