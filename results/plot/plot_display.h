// The graph on the user's terminal: while a finished page waits for Return it is shown there
// full-screen as a picture, and the text screen is drawn again afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "results/graphics/term_picture.h"
#include "results/plot/plot_page.h"

// What the picture needs from the process's host, which keeps the picture up between the two
// calls and draws its own text screen again after it.
struct TerminalPictureHost {
  /// Covers the text screen: draw gives the picture's bytes for the terminal as it is now (the
  /// host may ask again while the picture is up, after a change of size), remove the bytes that
  /// take the one last drawn away. A host that cannot show a picture calls neither.
  std::function<void(std::function<std::string()> draw, std::function<std::string()> remove)> show;
  std::function<void()> hide;               ///< the picture away, the text screen drawn again
  std::function<TermPictureSetup()> setup;  ///< what the terminal shows, and its size now
  /// True when a live page can be shown: a picture and the keys one by one from the terminal.
  std::function<bool()> live;
  /// The next key while the picture is up (PlotDisplay::readKey).
  std::function<int(int waitMs)> readKey;
};

// The bytes of a live page's text rows on the bottom rows of a terminal of `rows` x `columns`
// cells, the marked part of each in reverse video, each row cut at the last column.
std::string live_rows_bytes(const std::vector<LiveRow>& text, int rows, int columns);

// The display that puts each finished page up as a picture and takes it down again. The page
// is read only while it waits, when the host draws the picture.
// The live page: the picture above the text rows, drawn again at the terminal's size whenever
// the host asks.
PlotDisplay terminal_plot_display(const TerminalPictureHost& host);
