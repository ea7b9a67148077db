#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "circuit/tuning.h"
#include "results/plot/plot_page.h"
#include "tests/fixtures.h"
#include "tests/session.h"

namespace {

// A pause in the keys: nothing arrives within a wait (an Escape alone is followed by one).
const std::vector<int> PAUSE = {HOST_NO_KEY};
const std::vector<int> UP = {27, '[', 'A'};
const std::vector<int> DOWN = {27, '[', 'B'};
const std::vector<int> RIGHT = {27, '[', 'C'};
const std::vector<int> LEFT = {27, '[', 'D'};
const std::vector<int> PAGE_UP = {27, '[', '5', '~'};
const std::vector<int> PAGE_DOWN = {27, '[', '6', '~'};
const std::vector<int> ESCAPE = {27, HOST_NO_KEY};
const std::vector<int> RETURN = {'\r'};

std::vector<int> keys(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<int> text(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }

const char* const CIRCUIT =
    "rs 50 1\nrl 50 3\nnew elem\nres r1 1 2 50\ncap c1 2 0 100p\nind l1 2 3 1u 50\n\n"
    "new freq\nlin 1M 50M 1M\n\n";

// A session whose terminal shows live pages: every page put up is kept with its text rows, and
// while a live page is up the keys come from a list of their own (at other waits, from the
// script). A pause in the list is a wait that no key ends; after the last key, a wait without
// limit sees the end of input.
struct LiveRun {
  TestSession t;
  std::vector<int> pending;
  std::size_t next = 0;
  std::vector<GraphicsState> pages;
  std::vector<std::vector<PictureRow>> rows;
  int hides = 0;
  bool live = true;
  bool up = false;                             ///< a live page is up
  std::vector<std::string> screenAtFirstPage;  ///< rows 1 to 24 when the first page went up

  explicit LiveRun(const Edition& edition = EDITION_FERROLAN) : t(edition) {
    PlotDisplay& d = t.shell.plot.display;
    d.live = [this] { return live; };
    d.showLive = [this](const GraphicsState& g, const std::vector<PictureRow>& r) {
      if (pages.empty())
        for (int row = 1; row <= 24; ++row) screenAtFirstPage.push_back(screen_row(t.live, row));
      pages.push_back(g);
      rows.push_back(r);
      up = true;
    };
    d.hide = [this] {
      ++hides;
      up = false;
    };
    Host& h = t.shell.con.host;
    h.read_key = [this, script = h.read_char](int wait) -> int {
      if (!up) return script();
      while (next < pending.size()) {
        int k = pending[next++];
        if (k != HOST_NO_KEY || wait >= 0) return k;
      }
      return wait >= 0 ? HOST_NO_KEY : HOST_EOF;
    };
  }
  // The circuit, then the script; the keys are read by the TUne page.
  int run(const std::string& script, std::vector<int> k) {
    pending = std::move(k);
    return t.run(std::string(CIRCUIT) + script);
  }
  const Element& element(int n) const {
    return t.shell.circuit.elements[static_cast<std::size_t>(n - 1)];
  }
};

double typed(const char* s) {
  TuneField any{0, "", -1e300, 1e300, ""};
  double v = NAN;
  EXPECT_EQ(tune_typed(any, s, &v), "");
  return v;
}

int count_colour(const GraphicsState& g, int colour) {
  int n = 0;
  for (int y = 0; y <= g.highest_y; ++y)
    for (int x = 0; x <= g.highest_x; ++x)
      if (gfx_read_pixel(g, x, y) == colour) ++n;
  return n;
}

}  // namespace

TEST(TuneCommand, RefusesWhatItCannotTune) {
  struct Case {
    const char* name;
    std::string setup;
    const char* command;
    bool live;
    const char* message;
  };
  const Case cases[] = {
      {"no element", "", "tune 1", true, "Element List Empty"},
      {"no line", CIRCUIT, "tune", true, "Illegal Line Number"},
      {"line 0", CIRCUIT, "tune 0", true, "Illegal Line Number"},
      {"past the list", CIRCUIT, "tune 4", true, "Illegal Line Number"},
      {"not a number", CIRCUIT, "tune two", true, "Illegal Line Number"},
      {"a real", CIRCUIT, "tune 2.0", true, "Illegal Line Number"},
      {"bad series", CIRCUIT, "tune 2 e7", true, "Illegal Series"},
      {"a number as series", CIRCUIT, "tune 2 24", true, "Illegal Series"},
      {"more words", CIRCUIT, "tune 2 e24 now", true, "Illegal Format"},
      {"no live page", CIRCUIT, "tune 2", false, "Graph Terminal Required"},
      {"no frequency", "new elem\nres r1 1 2 50\n\n", "tune 1", true, "Frequency List Empty"},
      {"a single entry first",
       "rs 50 1\nrl 50 2\nnew elem\nres r1 1 2 50\n\nnew freq\nsingle 1M\n\n", "tune 1", true,
       "First Entry is Single"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LiveRun run;
    run.live = k.live;
    run.pending = keys({UP, RETURN});
    run.t.run(k.setup + k.command + "\n");
    EXPECT_EQ(run.t.message(), k.message);
    EXPECT_TRUE(run.t.message_is_reverse());
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(run.next, 0u);  // no key was read
  }
}

TEST(TuneCommand, KeysStepTheValueAndReturnKeepsIt) {
  struct Case {
    const char* name;
    const char* command;
    std::vector<int> keys;
    int slot;
    const char* value;
  };
  const Case cases[] = {
      {"up twice", "tune 2", keys({UP, UP, RETURN}), 0, "120p"},
      {"down", "tune 2", keys({DOWN, RETURN}), 0, "91p"},
      {"a decade", "tune 2", keys({PAGE_UP, UP, RETURN}), 0, "1.1n"},
      {"a decade down", "tune 2", keys({PAGE_DOWN, RETURN}), 0, "10p"},
      {"e6", "tune 2 e6", keys({UP, UP, RETURN}), 0, "220p"},
      {"e192", "tune 2 E192", keys({DOWN, RETURN}), 0, "98.8p"},
      {"the Q", "tune 3", keys({RIGHT, UP, RETURN}), 1, "51"},
      {"tab to the Q", "tune 3", keys({{'\t'}, DOWN, RETURN}), 1, "47"},
      {"round again", "tune 3", keys({{'\t', '\t', '\t'}, UP, RETURN}), 0, "1.1u"},
      {"left wraps", "tune 3", keys({LEFT, LEFT, UP, RETURN}), 1, "51"},
      {"nothing given to step", "tune 3", keys({LEFT, UP, RETURN}), 0, "1u"},
      {"typed", "tune 2", keys({text("4.7p"), RETURN, UP, RETURN}), 0, "5.1p"},
      {"typed and edited", "tune 2", keys({text("4.77"), {127}, text("p"), RETURN, RETURN}), 0,
       "4.7p"},
      {"typed Q frequency", "tune 3", keys({RIGHT, RIGHT, text("10M"), RETURN, RETURN}), 2, "10M"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LiveRun run;
    run.run(std::string("plot g m -40 0\n\n") + k.command + "\n", k.keys);
    int line = k.command[5] - '0';
    EXPECT_EQ(run.element(line).values[k.slot], typed(k.value));
    EXPECT_EQ(run.hides, 2);  // the Plot page, then the TUne page
    EXPECT_EQ(run.next, k.keys.size());
  }
  // The Q's frequency of the Ind is offered only once the Q is given: Right twice wraps round.
  LiveRun run;
  run.run("plot g m -40 0\n\nappend elem\ncap c2 2 0 1p\n\ntune 4\n",
          keys({RIGHT, RIGHT, UP, RETURN}));
  EXPECT_EQ(run.element(4).values[0], typed("1.1p"));
  EXPECT_EQ(run.element(4).values[1], NOT_GIVEN);
}

TEST(TuneCommand, EscapeAndCtrlCRestoreEveryValue) {
  const std::vector<int> endings[] = {ESCAPE, {3}, {HOST_BREAK}};
  for (const std::vector<int>& end : endings) {
    SCOPED_TRACE(end[0]);
    LiveRun run;
    run.run("plot g m -40 0\n\ntune 3\nlist\n",
            keys({UP, UP, RIGHT, PAGE_DOWN, text("3"), RETURN, end}));
    EXPECT_EQ(run.element(3).values[0], typed("1u"));
    EXPECT_EQ(run.element(3).values[1], 50);
    EXPECT_EQ(run.hides, 2);  // the Plot page, then the TUne page
    EXPECT_EQ(run.t.row(8), "  3   IND         l1  2  3         1.0000u      50.0");
  }
  // An Escape followed at once by more is the start of a key's sequence, not the Escape key.
  LiveRun run;
  run.run("plot g m -40 0\n\ntune 2\n", keys({{27, '[', 'A'}, RETURN}));
  EXPECT_EQ(run.element(2).values[0], typed("110p"));
}

TEST(TuneCommand, AStepStopsAtTheRangeAndZeroChangesOnlyWhenTyped) {
  LiveRun run;
  run.run("plot g m -40 0\n\ninsert elem 1\nline t1 1 0 50 0 100M\n\ntune 1\n",
          keys({RIGHT, UP, UP, DOWN, RETURN}));
  EXPECT_EQ(run.element(1).values[1], 0);  // a length of 0 does not step
  LiveRun top;
  top.run("plot g m -40 0\n\ntune 1\n",
          keys({PAGE_UP, PAGE_UP, PAGE_UP, PAGE_UP, PAGE_UP, PAGE_UP, UP, RETURN}));
  EXPECT_EQ(top.element(1).values[0], 1e7);  // Res stops at 10M
}

TEST(TuneCommand, ARefusedTypedValueIsReportedAndTheValueStays) {
  LiveRun run;
  run.run("plot g m -40 0\n\ntune 2\n", keys({PAUSE, text("2"), RETURN, PAUSE, UP, PAUSE, RETURN}));
  ASSERT_EQ(run.rows.size(), 3u);
  // The page after the refused value: the message, marked, from the 45th column.
  const std::vector<PictureRow>* refused = nullptr;
  for (const auto& r : run.rows)
    if (r[1].text.find("Illegal Capacitor Value") != std::string::npos) refused = &r;
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ((*refused)[1].markFrom, 44);
  EXPECT_EQ((*refused)[1].text.substr(44), "Illegal Capacitor Value");
  EXPECT_EQ((*refused)[0].text.substr(static_cast<std::size_t>((*refused)[0].markFrom),
                                      static_cast<std::size_t>((*refused)[0].markLength)),
            "100.0000p");
  EXPECT_EQ(run.element(2).values[0], typed("110p"));
  // The message goes with the next key.
  EXPECT_EQ(run.rows.back()[1].text.find("Illegal"), std::string::npos);
}

TEST(TuneCommand, TheRowsShowTheLineTheFieldTheSeriesAndTheKeys) {
  LiveRun run;
  run.run("plot g m -40 0\n\ntune 3 fine\n",
          keys({PAUSE, RIGHT, PAUSE, text("6"), PAUSE, RETURN, RETURN}));
  ASSERT_EQ(run.rows.size(), 3u);
  const std::vector<PictureRow>& first = run.rows[0];
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].text, "  3   IND         l1  2  3         1.0000u      50.0");
  EXPECT_EQ(first[0].text.substr(static_cast<std::size_t>(first[0].markFrom),
                                 static_cast<std::size_t>(first[0].markLength)),
            "1.0000u");
  EXPECT_EQ(first[1].text.substr(0, 18), " L = 1.0000u  Fine");
  EXPECT_EQ(first[2].text,
            " Up/Down step  PgUp/PgDn x10  Left/Right/Tab field  Return keep  Esc restore");
  EXPECT_EQ(run.rows[1][0].text.substr(static_cast<std::size_t>(run.rows[1][0].markFrom),
                                       static_cast<std::size_t>(run.rows[1][0].markLength)),
            "50.0");
  EXPECT_EQ(run.rows[2][1].text.substr(24), "Value: 6");
  EXPECT_EQ(run.element(3).values[1], 6);
}

TEST(TuneCommand, KeysThatCameDuringADrawAreTakenTogether) {
  LiveRun run;
  // The first page, then three steps already waiting: one page more, showing the last value.
  run.run("plot g m -40 0\n\ntune 2\n", keys({PAUSE, UP, UP, UP, PAUSE, RETURN}));
  ASSERT_EQ(run.pages.size(), 2u);
  EXPECT_EQ(run.rows[1][0].text.substr(static_cast<std::size_t>(run.rows[1][0].markFrom),
                                       static_cast<std::size_t>(run.rows[1][0].markLength)),
            "130.0000p");
}

TEST(TuneCommand, TheFirstCurveStaysOnThePageAsADottedGhost) {
  for (const Edition* edition : {&EDITION_FERROLAN, &EDITION_FERROLAN88}) {
    SCOPED_TRACE(edition->program);
    LiveRun run(*edition);
    run.run("plot g m -40 0\n\ntune 2\n", keys({PAUSE, PAGE_UP, PAUSE, RETURN}));
    EXPECT_EQ(run.pages[0].highest_y, edition->graph_mode == MODE_448 ? 447 : 224);
    ASSERT_EQ(run.pages.size(), 2u);
    EXPECT_EQ(count_colour(run.pages[0], COLOUR_GHOST), 0);
    EXPECT_GT(count_colour(run.pages[0], COLOUR_CURVE), 100);
    EXPECT_GT(count_colour(run.pages[1], COLOUR_GHOST), 20);
    EXPECT_GT(count_colour(run.pages[1], COLOUR_CURVE), 100);
    // The ghost is the first page's curve: where the first page is red, the second is red (both
    // curves meet there) or the ghost's colour.
    int ghost_where_curve_was = 0;
    const GraphicsState& a = run.pages[0];
    const GraphicsState& b = run.pages[1];
    for (int y = 0; y <= a.highest_y; ++y)
      for (int x = 0; x <= a.highest_x; ++x)
        if (gfx_read_pixel(b, x, y) == COLOUR_GHOST) {
          EXPECT_EQ(gfx_read_pixel(a, x, y), COLOUR_CURVE) << x << "," << y;
          ++ghost_where_curve_was;
        }
    EXPECT_GT(ghost_where_curve_was, 20);
  }
}

TEST(TuneCommand, AsksForLimitsFirstWhenThereAreNone) {
  LiveRun run;
  run.run("tune 2\n-40 0\nplot\n\n", keys({UP, RETURN}));
  ASSERT_EQ(run.pages.size(), 1u);
  EXPECT_EQ(run.t.shell.circuit.sweeps[0].plotLow, -40);
  EXPECT_EQ(run.t.shell.circuit.sweeps[0].plotHigh, 0);
  EXPECT_EQ(run.element(2).values[0], typed("110p"));
  // An empty answer abandons it as Plot does.
  LiveRun none;
  none.run("tune 2\n\n", keys({UP, RETURN}));
  EXPECT_EQ(none.t.message(), "Plot Aborted");
  EXPECT_TRUE(none.pages.empty());
  EXPECT_EQ(none.element(2).values[0], typed("100p"));
}

TEST(TuneCommand, OnlyTheKeptPageIsSavedAsAnImage) {
  TempDir dir("tune");
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    std::filesystem::path pages = std::filesystem::path(dir.path) / (keep ? "kept" : "restored");
    LiveRun run;
    run.t.env["FERROLAN_PLOT_DIR"] = pages.string();
    run.run("plot g m -40 0\n\ntune 2\n",
            keys({PAUSE, UP, PAUSE, UP, PAUSE, keep ? RETURN : ESCAPE}));
    EXPECT_EQ(run.pages.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(pages / "plot001.png"));  // the Plot page
    EXPECT_EQ(std::filesystem::exists(pages / "plot002.png"), keep);
    EXPECT_FALSE(std::filesystem::exists(pages / "plot003.png"));
  }
}

TEST(TuneCommand, TheTextScreenIsAsBefore) {
  LiveRun run;
  run.run("plot g m -40 0\n\nlist\ntune 2\n", keys({PAUSE, UP, PAUSE, RETURN}));
  ASSERT_EQ(run.screenAtFirstPage.size(), 24u);
  EXPECT_EQ(run.screenAtFirstPage[5], "  1   RES         r1  1  2        50.0000");
  for (int r = 1; r <= 24; ++r)
    EXPECT_EQ(run.t.row(r), run.screenAtFirstPage[static_cast<std::size_t>(r - 1)]) << r;
  EXPECT_TRUE(run.t.screen.status_line);
  // The listing shows the old value still: the screen is as it was, not drawn anew.
  EXPECT_EQ(run.t.row(7), "  2   CAP         c1  2  0       100.0000p");
  EXPECT_EQ(run.element(2).values[0], typed("110p"));
}

TEST(TuneCommand, AutoLimitsAreChosenFromTheEntryAsPlotChoosesThem) {
  LiveRun plotted;
  plotted.run("plot g m auto\n\n", {});
  double low = plotted.t.shell.circuit.sweeps[0].plotLow;
  double high = plotted.t.shell.circuit.sweeps[0].plotHigh;
  ASSERT_NE(low, NOT_GIVEN);
  // Auto is still the setting: TUne chooses the limits afresh, from the untuned circuit.
  LiveRun run;
  run.run("plot g m auto\n\ntune 2\n", keys({PAUSE, UP, PAUSE, RETURN}));
  ASSERT_EQ(run.pages.size(), 2u);
  EXPECT_EQ(run.t.shell.plot.page.y0, low);
  EXPECT_EQ(run.t.shell.plot.page.y1, high);
  EXPECT_EQ(run.t.shell.circuit.sweeps[0].plotLow, low);
  EXPECT_GT(count_colour(run.pages[1], COLOUR_CURVE), 100);
}

TEST(TuneCommand, TunesOnTheSmithChartWithTheFirstLocusAsAGhost) {
  for (const char* port : {"i", "o"}) {
    SCOPED_TRACE(port);
    LiveRun run;
    run.run(std::string("plot ") + port + " s\n\ntune 2\n", keys({PAUSE, PAGE_UP, PAUSE, ESCAPE}));
    ASSERT_EQ(run.pages.size(), 2u);
    EXPECT_TRUE(run.t.shell.plot.page.smith);
    EXPECT_EQ(count_colour(run.pages[0], COLOUR_GHOST), 0);
    EXPECT_GT(count_colour(run.pages[0], COLOUR_CURVE), 50);
    EXPECT_GT(count_colour(run.pages[1], COLOUR_GHOST), 20);
    EXPECT_GT(count_colour(run.pages[1], COLOUR_CURVE), 50);
    // The locus moved: the red of the two pages differs.
    int moved = 0;
    for (int y = 0; y <= run.pages[0].highest_y; ++y)
      for (int x = 0; x <= run.pages[0].highest_x; ++x)
        if ((gfx_read_pixel(run.pages[0], x, y) == COLOUR_CURVE) !=
            (gfx_read_pixel(run.pages[1], x, y) == COLOUR_CURVE))
          ++moved;
    EXPECT_GT(moved, 50);
    EXPECT_EQ(run.element(2).values[0], typed("100p"));  // Escape restored it
  }
  // A Smith chart against an infinite termination is refused as Plot refuses it.
  LiveRun open;
  open.run("rl inf\nplot o s\n\ntune 2\n", keys({UP, RETURN}));
  EXPECT_EQ(open.t.message(), "RL must be Finite");
  EXPECT_TRUE(open.pages.empty());
}

TEST(TuneCommand, AValueThatDoesNotStepSaysSoAndALongNameKeepsTheTypedValueApart) {
  LiveRun run;
  run.run("plot g m -40 0\n\ninsert elem 1\nline t1 1 0 50 0 100M\n\ntune 1\n",
          keys({PAUSE, RIGHT, PAUSE, RIGHT, PAUSE, text("1G"), PAUSE, ESCAPE}));
  ASSERT_EQ(run.rows.size(), 4u);
  EXPECT_EQ(run.rows[1][1].text, " length = 0.0000  E24 (type)");
  EXPECT_EQ(run.rows[2][1].text, " ref freq = 100.0000M  E24");
  EXPECT_EQ(run.rows[3][1].text, " ref freq = 100.0000M  E24  Value: 1G");
  EXPECT_EQ(run.element(1).values[2], 100e6);
}
