// The graph on the user's terminal: while a finished page waits for Return it is shown there
// full-screen as a picture, and the text screen is drawn again afterwards.
#pragma once

#include <functional>
#include <string_view>

#include "results/graphics/term_picture.h"
#include "results/plot/plot_page.h"

// What the picture needs from the process's host.
struct TerminalPictureHost {
  std::function<void(std::string_view)> write;  ///< bytes to the terminal, after all console output
  std::function<void()> repaint;                ///< the program's text screen drawn again whole
  std::function<TermPictureSetup()> setup;      ///< what the terminal shows, and its size now
};

// The display that puts each finished page up as a picture and takes it down again.
PlotDisplay terminal_plot_display(const TerminalPictureHost& host);
