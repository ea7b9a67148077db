// The response table of ANal: a page head for each frequency entry and one row per frequency,
// on the screen and copied to the printer or the file named in resultsCopyName.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "analysis/driver.h"
#include "console/host_files.h"
#include "console/output.h"

constexpr int TABLE_PAGE_ROW = 56;  // the row number that starts a new page

// The table state of one ANal. A file destination collects every table of the ANal (each
// renamed into place when it is complete); a new ANal starts the file afresh.
struct TableState {
  OutStream stream;              ///< SCREEN, or the copy destination of the current table
  int rowCount = 1;              ///< the number of the next row on the current page
  std::FILE* printer = nullptr;  ///< the printer of the current table, when it is PRN
  AtomicFile file;               ///< the file of the current table, when it is a file
  int tablesCopied = 0;          ///< tables of this ANal already in the file
  bool copyFailed = false;       ///< the destination failed once: the screen alone from then on

  TableState() = default;
  TableState(const TableState&) = delete;
  TableState& operator=(const TableState&) = delete;
  ~TableState();  ///< closes a printer left open; AtomicFile discards its own
};

// Opens the copy destination (reporting once, and going on with the screen alone, when it
// cannot be opened) and writes the page head. Always 1.
int table_begin(Console& c, const Circuit& circuit, TableState& t);
// One row of the point just computed, after a new page head at the 56th row.
void table_row(Console& c, const Circuit& circuit, TableState& t, const PointResult& r);
// The same in two parts: the row's fields, formed from the point and the circuit's response
// selections alone (on any thread), and the row with its fields (the page head before it where
// a page ends).
void table_row_fields(const Circuit& circuit, const PointResult& r, LineFields& f);
void table_row_text(Console& c, const Circuit& circuit, TableState& t, std::string_view row);
// Ends the copy with a form feed and closes it (a failed write reported once), then a line end
// on the screen.
void table_end(Console& c, TableState& t);
// The same as table_end: Ctrl-Break ended the analysis.
void table_abort(Console& c, TableState& t);
// The four operations as the driver's consumer; circuit and t must outlive it.
SweepConsumer table_consumer(Console& c, const Circuit& circuit, TableState& t);
