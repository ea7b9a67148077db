// The host of a real process: the console stream to standard output as it is, through terminfo
// or as a plain transcript; standard input as bytes or edited lines; SIGINT as Ctrl-Break.
#pragma once

#include <termios.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "host/transcript.h"
#include "host/tty_screen.h"
#include "results/graphics/graphics.h"
#include "results/graphics/page_image.h"
#include "results/graphics/term_picture.h"
#include "results/plot/plot_page.h"

enum class ConsoleOutput {
  H19,         ///< the console stream exactly as the program writes it (TERM h19 or z100)
  SCREEN,      ///< the same screen through the terminal's terminfo capabilities
  TRANSCRIPT,  ///< plain text lines, no escape sequences
};

// The output for TERM (nullptr when unset), whether standard output is a terminal and whether
// terminfo can draw the screen on that terminal type.
ConsoleOutput choose_console_output(const char* term, bool stdout_is_terminal, bool can_draw);

// Everything the host of a run keeps; main owns the one of the process. Only what a signal
// handler must reach stays outside it (the signal flags and the terminal's restore bytes), and
// the note of the running host for a run that ends through exit().
// stdio_host_start fills it from the process; a test fills the streams and the output itself
// and calls stdio_host_connect.
struct StdioHost {
  // What the run is, decided at the start.
  ConsoleOutput output = ConsoleOutput::H19;
  bool stdin_terminal = false;
  bool stdout_terminal = false;
  bool entry_line = false;    ///< the next edited line is an entry dialog's (Host::offer_line)
  std::string entry_preset;   ///< ... and the text it starts with
  bool line_editing = false;  ///< lines come through the line editor (a terminal on both sides)
  /// A batch run: read_input gives the script's lines, and the output is the plain transcript
  /// or the h19 stream even where standard output is a terminal, which is then not taken.
  bool batch = false;
  bool finished = false;

  // The streams: like read(2) on standard input (bytes read, 0 at the end, -1 with errno), and
  // all of the bytes to standard output. stdio_host_start sets any that is empty.
  std::function<long(char* buffer, size_t size)> read_input;
  std::function<void(std::string_view bytes)> write_output;

  // The console stream in the terminal's terms, or as a transcript: made when first needed
  // (host_screen, host_transcript), as the h19 stream needs neither.
  std::unique_ptr<TtyScreen> screen;
  std::unique_ptr<Transcript> transcript;

  std::string out_buffer;  ///< bytes for standard output, already in the terminal's terms
  std::string in_data;     ///< bytes read from standard input and not yet delivered
  size_t in_pos = 0;
  std::string line_data;  ///< a whole line (edited or echoed) being delivered
  size_t line_pos = 0;

  // The graph page covering the text screen as a picture while screen.hidden is set: drawn
  // again when the terminal changes size or comes back after Ctrl-Z.
  const GraphicsState* page = nullptr;
  PageImage image;                       ///< the page's image, made when it is first drawn
  TermPictureSetup drawn;                ///< what it was last drawn for; its removal matches
  std::vector<PictureRow> rows;          ///< a live page's text rows below the picture
  std::vector<std::string> environment;  ///< "NAME=value": what names the terminal's kind
  int lines_setting = 0;    ///< LINES: the size when the terminal tells none (0: unset)
  int columns_setting = 0;  ///< COLUMNS, likewise
  int cell_width = 0;       ///< pixels of a terminal cell; 0 when the terminal does not say
  int cell_height = 0;

  struct termios run_modes {};  ///< the terminal's input modes for the run
};

// The host's screen translator and its transcript, made at the first call.
TtyScreen& host_screen(StdioHost& h);
Transcript& host_transcript(StdioHost& h);
// Sets up the host of this process in h for the run's settings and takes the terminal over
// where there is one; the console's host then runs through h, which must outlive it. False,
// with the reason in error, when the terminal on standard output is too small for the screen.
bool stdio_host_start(StdioHost& h, const Edition& edition, const Settings& settings, Host& host,
                      std::string& error);
// Fills the console's host with the readers and writer of h as it is set up (its streams and
// output), without touching the process's terminal or signals.
void stdio_host_connect(StdioHost& h, Host& host);
// From now on Ctrl-C (SIGINT) is a Ctrl-Break for the host's readers; stdio_host_start does this.
void stdio_host_catch_break();
// Writes out what the host has buffered for standard output.
void stdio_host_flush(StdioHost& h);
// A graph page shown on the terminal as a picture, between text screens. Only a terminal the
// screen is drawn on through terminfo shows pictures (never the h19 stream or a transcript).
// False when there is none; otherwise the terminal's size in cells and the size of a cell in
// pixels (0 x 0 when the terminal does not report it).
bool stdio_host_picture_size(const StdioHost& h, int& columns, int& rows, int& cell_width,
                             int& cell_height);
// How the terminal that the environment describes shows a picture at that size. A sixel image
// is as large as its pixels: without the cell size it might not fit, and symbols serve.
TermPictureSetup picture_setup_for(const std::vector<std::string>& environment, int columns,
                                   int rows, int cell_width, int cell_height);
// The graph's way to the terminal. show covers the text screen with the page as a picture where
// stdio_host_picture_size allows one, and does nothing otherwise; while it is up, the console
// stream only changes the screen kept in memory, and keys at the terminal are read one by one
// as typed: no echo, no line editing. hide takes it away and draws the text screen again as it
// was (nothing when none is up). showLive puts a live page up, or replaces the one up, with text
// rows below the picture, whose keys the host's read_key reads with a wait. h must outlive the
// display.
PlotDisplay stdio_host_plot_display(StdioHost& h);
// Ends the run: writes out what is pending, gives the terminal back as it was and keeps the
// history. Safe to call more than once.
void stdio_host_finish(StdioHost& h);
