// Terminal control: every screen effect of the program as the console's escape sequences.
// Positions are column, row from 1; row 25 is the status line.
#pragma once

#include <string_view>

#include "console/console.h"

// The console's screen.
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;                    // row 25 is the status line
constexpr int SCREEN_STATUS_ROW = SCREEN_ROWS;     // the status line: it never scrolls
constexpr int SCREEN_TEXT_ROWS = SCREEN_ROWS - 1;  // rows 1 to 24, which scroll

void console_write(Console& c, std::string_view bytes);  // raw bytes to the console
void console_line_end(Console& c);                       // CR LF
void console_bare_lf(Console& c);                        // LF alone: the cursor keeps its column

void cursor_to(Console& c, int column, int row);
void clear_screen(Console& c);
void screen_open(Console& c);
void screen_close(Console& c);
void status_line_on(Console& c);
void status_line_off(Console& c);
void block_cursor(Console& c);
void underline_cursor(Console& c);
void cursor_off(Console& c);
void cursor_on(Console& c);
void erase_line(Console& c);
void erase_to_end_of_line(Console& c);
void erase_to_cursor(Console& c);
void cursor_up(Console& c);
void save_cursor(Console& c);
void restore_cursor(Console& c);
void show_reverse(Console& c, std::string_view text);
