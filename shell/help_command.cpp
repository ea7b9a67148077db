// Help: the reference on the screen, a page of rows 1 to 24 at a time.
#include <string>
#include <vector>

#include "console/input.h"
#include "console/services.h"
#include "console/terminal.h"
#include "shell/commands.h"
#include "shell/reference.h"

constexpr int HELP_PAGE_ROWS = SCREEN_TEXT_ROWS;  // a page fills the rows above the status line

// Where a person reads at the keyboard, each full page waits for Return (a Ctrl-C there goes
// back to the prompt, the page left standing). Otherwise the lines follow one another as a
// listing's do, so a script goes on with its next line and a transcript holds them all.
static void show_pages(Console& c, const std::vector<std::string>& lines) {
  clear_screen(c);
  if (!c.host.keyboard) {
    for (const std::string& line : lines) {
      if (poll_abort(c)) break;
      console_write(c, line);
      console_line_end(c);
    }
    return;
  }
  int count = static_cast<int>(lines.size());
  int pages = (count + HELP_PAGE_ROWS - 1) / HELP_PAGE_ROWS;
  for (int page = 0; page < pages; ++page) {
    if (page > 0) clear_screen(c);
    for (int row = 0; row < HELP_PAGE_ROWS && page * HELP_PAGE_ROWS + row < count; ++row) {
      cursor_to(c, 1, row + 1);
      console_write(c, lines[page * HELP_PAGE_ROWS + row]);
    }
    if (page + 1 == pages) break;
    clear_prompt_area(c);
    cursor_to(c, 2, SCREEN_STATUS_ROW);
    console_write(c, "Page " + std::to_string(page + 1) + " of " + std::to_string(pages) +
                         "  Return: more  Ctrl-C: end ");
    cursor_on(c);
    BreakPhase was = set_break_phase(c, BreakPhase::PROMPT);
    std::string typed;
    c.last_status = read_rest_of_line(c, &typed, SCREEN_COLUMNS);
    set_break_phase(c, was);
    cursor_off(c);
  }
}

void cmd_help(Shell& s) {
  Console& c = s.con;
  c.last_status = next_token(c, ref_topic_table());
  if (c.last_status == TOK_EOL) {
    show_pages(c, ref_overview_lines(*c.edition));
    return;
  }
  const RefTopic* topic = ref_topic_at(c.last_status);
  if (topic == nullptr) {
    show_error(c, "Unknown Topic");
    return;
  }
  if (!expect_end_of_line(c)) return;
  show_pages(c, ref_topic_lines(*topic, *c.edition));
}
