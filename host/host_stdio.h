// The host of a real process: the console stream to standard output as it is, through terminfo
// or as a plain transcript; standard input as bytes or edited lines; SIGINT as Ctrl-Break.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "results/graphics/term_picture.h"

enum class ConsoleOutput {
  H19,         ///< the console stream exactly as the program writes it (TERM h19 or z100)
  SCREEN,      ///< the same screen through the terminal's terminfo capabilities
  TRANSCRIPT,  ///< plain text lines, no escape sequences
};

// The output for TERM (nullptr when unset), whether standard output is a terminal and whether
// terminfo can draw the screen on that terminal type.
ConsoleOutput choose_console_output(const char* term, bool stdout_is_terminal, bool can_draw);

// Sets up the host of this process and takes the terminal over where there is one. False, with
// the reason in error, when the terminal on standard output is too small for the screen.
bool make_stdio_host(const Edition& edition, Host& host, std::string& error);
// Writes out what the host has buffered for standard output.
void stdio_host_flush();
// A graph page shown on the terminal as a picture, between text screens. Only a terminal the
// screen is drawn on through terminfo shows pictures (never the h19 stream or a transcript).
// False when there is none; otherwise the terminal's size in cells and the size of a cell in
// pixels (0 x 0 when the terminal does not report it).
bool stdio_host_picture_size(int& columns, int& rows, int& cell_width, int& cell_height);
// How the terminal that the environment describes shows a picture at that size. A sixel image
// is as large as its pixels: without the cell size it might not fit, and symbols serve.
TermPictureSetup picture_setup_for(const std::vector<std::string>& environment, int columns,
                                   int rows, int cell_width, int cell_height);
// A picture as the host handles it: the bytes that show it on the terminal as it is now (asked
// again when the terminal changes size or comes back after Ctrl-Z), and the bytes that take the
// one last shown away.
struct HostPicture {
  std::function<std::string()> show;
  std::function<std::string()> remove;
};
// Covers the text screen with the picture where stdio_host_picture_size allows one, and does
// nothing otherwise. While it is up, the console stream only changes the screen kept in memory,
// and keys at the terminal are read one by one as typed: no echo, no line editing.
void stdio_host_show_picture(HostPicture picture);
// Takes the picture away and draws the text screen again as it was; nothing when none is up.
void stdio_host_hide_picture();
// Ends the run: writes out what is pending, gives the terminal back as it was and keeps the
// history. Safe to call more than once.
void stdio_host_finish();
