// The host of a real process: the console stream to standard output as it is, through terminfo
// or as a plain transcript; standard input as bytes or edited lines; SIGINT as Ctrl-Break.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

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
// False when there is none; otherwise the terminal's size in cells.
bool stdio_host_picture_size(int& columns, int& rows);
// Covers the text screen with a picture: the bytes go to the terminal as they are. While it is
// shown, the console stream and a typed line only change the screen kept in memory.
void stdio_host_show_picture(std::string_view bytes);
// Takes the picture away with the bytes given and draws the text screen again.
void stdio_host_hide_picture(std::string_view bytes);
// Ends the run: writes out what is pending, gives the terminal back as it was and keeps the
// history. Safe to call more than once.
void stdio_host_finish();
