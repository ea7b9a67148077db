// The circuit file reader: GET, and the small tokenizer that takes the writer's listing apart
// by columns and blank-separated tokens. The file is exactly what circuit_listing writes.
//
// The reader trusts the layout (it does not resynchronise after a line that is out of place),
// but nothing in a file can make it read outside a line, write past a record, or load a record
// that the rest of the program cannot hold. A line that would is left out and counted; GET then
// shows "Bad Lines Skipped" under the listing of what was loaded. Left out are:
//   - an element or frequency line whose type or sweep keyword is not one of the program's;
//   - an element line with a node outside 0..99, or with more than five numbers;
//   - an element line with a value whose sign or size no entry accepts for that field: not a
//     number, infinite (also INF), missing, zero or negative where entry asks for a value above
//     zero, negative where it accepts zero (line length, coupling factor, C_pi, C_mu, the
//     resistance of XTal, Mxtal and Trans). Values inside those bounds are loaded as read, even
//     where entry's range is narrower: a file may carry values entry would not take;
//   - a frequency line whose start or stop is not a number, infinite, zero or negative, whose
//     stop lies below its start, a LIn step that is negative or zero while stop exceeds start,
//     or a LOg step count outside 1..32767;
//   - an RS or RL line with a resistance that is missing, zero, negative or not a number, or a
//     node outside 0..99: that termination keeps its resistance and has node 0, as after CLear;
//   - an over-long line (more than 131 characters) that ends a section, and a last line cut off
//     without its line end.
// A missing XTal, Mxtal or Trans resistance is loaded as 0 (not given), as entry stores it.
// Control characters in the title and in names are loaded as blanks, so that a file cannot send
// escape sequences to the console.
#pragma once

#include <cstdio>
#include <string>

#include "circuit/circuit.h"
#include "console/console.h"

constexpr int FILE_LINE_MAX = 131;  ///< characters a line buffer holds
constexpr int FILE_TITLE_MAX = 40;  ///< characters of the title line that are read

// Results of file_next_line.
constexpr int FILE_LINE = -2;       ///< a line of 1 to 131 characters
constexpr int FILE_EMPTY_LINE = 0;  ///< an empty line
constexpr int FILE_LONG_LINE = -3;  ///< a longer line: its first 131 characters, the 132nd dropped
constexpr int FILE_END = -1;        ///< the end of the file (a Ctrl-Z, a byte 0xFF, or the end)

// The tokenizer's state over the bytes of one file, read in one piece.
struct FileReader {
  std::string bytes;     ///< the whole file
  size_t next = 0;       ///< the next byte of it to read
  bool ended = false;    ///< the end was read: every later read gives the end again
  bool cutLine = false;  ///< the end came in the middle of a line (which was dropped)
  std::string line;      ///< the current line, at most FILE_LINE_MAX characters
  size_t cursor = 0;     ///< position in line, from 0
  std::string token;     ///< the last token copied
};

// Reads the whole open file into the reader's bytes, as far as it can be read; false when a
// read failed (what was read before stays).
bool file_read_whole(FileReader& r, std::FILE* file);
// Reads the next line into the buffer (carriage returns dropped) and puts the cursor at its
// start: FILE_LINE, FILE_EMPTY_LINE, FILE_LONG_LINE (the rest of the line stays in the file,
// read as the next line) or FILE_END (a last line without its line end is not returned).
int file_next_line(FileReader& r);
// Moves the cursor to column col (from 1) or to the end of a shorter line; 0 leaves it.
void file_seek_column(FileReader& r, int col);
// The characters from column col on, blanks included, at most n - 1 of them, to the line end.
std::string file_text_field(FileReader& r, int col, int n);
// The decimal integer with optional sign of the next token after column col (trailing
// characters ignored, the value held at the int range); 0 at the end of the line.
int file_integer(FileReader& r, int col);
// The number of the next token after column col with its multiplier letter (afpnumkMGT);
// INF_VALUE for a token that starts with I (the cursor moves 3 on, never past the line end);
// a token without digits gives 0; NOT_GIVEN at the end of the line.
double file_number(FileReader& r, int col);
// The position (1..) of the first keyword of the table whose capitals start the next token after
// column col; 0 when none does.
int file_keyword(FileReader& r, KeywordTable table, int col);
// Reads and drops everything up to and including the k-th line end, or to the end of the file.
void file_skip_lines(FileReader& r, int k);

// Reads a whole circuit file into a circuit that clear_circuit has emptied: title, RS and RL,
// the elements, the frequency entries. Returns the number of lines left out (see above).
int read_circuit_text(FileReader& r, Circuit& circuit);

// GET: the rest of the command line is the file name (default extension "CKT"). "Illegal File
// Name" or "Can't Open File" leave the circuit untouched; once the file is open the circuit is
// cleared, read, and listed on the screen; "Bad Lines Skipped" when lines were left out.
void read_circuit_file(Console& c, Circuit& circuit, std::string* circuit_file);
// What GET does once it has the host path of the file: "Can't Open File" when it cannot be
// read, otherwise the circuit read and listed ("Bad Lines Skipped" as GET shows it).
void load_circuit_path(Console& c, Circuit& circuit, const std::string& path);
