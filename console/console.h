// Console state: the host seam, the input state, the output line and the shell services' flags.
// One Console exists for a run; a test creates a fresh one with a Host of its own.
#pragma once

#include <bit>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/keywords.h"
#include "console/settings.h"

// Token statuses returned by every input routine (a keyword value is 1 and up).
constexpr int TOK_EMPTY = 0;  // an empty field (a comma), or nothing left for read_rest_of_line
constexpr int TOK_EOF = -1;   // end of input
constexpr int TOK_EOL = -2;   // the end of the line was reached and consumed
constexpr int TOK_BAD = -3;   // malformed, out of range or too long
constexpr int TOK_REAL = -4;  // a number with a point, exponent, multiplier letter or operator
constexpr int TOK_INT = -5;   // a number of digits only
constexpr int TOK_WORD = -6;  // read_word read a word

// The value of the multiplier letter u, typed or read from a file: one unit in the last place
// above the double nearest to 1e-6.
inline constexpr double MICRO = std::bit_cast<double>(0x3EB0C6F7A0B5ED8EULL);

// What Host::read_char returns besides a byte 0..255.
constexpr int HOST_EOF = -1;     // standard input has ended
constexpr int HOST_BREAK = -2;   // a Ctrl-Break arrived while waiting for input
constexpr int HOST_NO_KEY = -3;  // no key came within a wait for one (Host::read_key)

// The host: console bytes out, characters in, the interrupt, the clock and the settings.
// Every member must be set; stdio_host_start (host/host_stdio.h) and the test harness fill them.
struct Host {
  std::function<void(std::string_view)> write;  ///< the console byte stream (H19 sequences)
  std::function<int()> read_char;               ///< next input byte, HOST_EOF or HOST_BREAK
  /// Optional: a key at a wait (a finished graph page, a live page), the byte as typed within
  /// wait_ms milliseconds (negative: however long it takes); HOST_NO_KEY when none came within
  /// it, HOST_EOF or HOST_BREAK. Hosts that leave it empty give read_char's next byte as the key,
  /// however long it takes.
  std::function<int(int wait_ms)> read_key;
  std::function<bool()> take_break;                ///< true once for each Ctrl-Break not yet taken
  std::function<std::time_t()> now;                ///< seconds since 1970 for the date text
  std::function<const char*(const char*)> getenv;  ///< a setting, or nullptr when unset
  bool keyboard = false;  ///< a person types the input at a terminal: Help waits between pages
  /// Optional: what the next line typed at a terminal with line editing is. entry true: a line
  /// of an entry dialog, with the dialog's own history and preset as the text to edit; the line
  /// after it is a command line again. Hosts without line editing leave it empty.
  std::function<void(bool entry, const std::string& preset)> offer_line;
  /// Command lines from a script (batch mode): a graph page does not wait for Return, and once
  /// a message has been shown no further input is read (the run ends as at the end of input).
  bool batch = false;
  /// Optional: a host whose write only appends the bytes to a buffer and passes the buffer on
  /// once it holds stream_limit bytes or more may name the buffer here; console_write then
  /// appends to it itself and calls write with no bytes at the limit.
  std::string* stream = nullptr;
  size_t stream_limit = 0;
  /// Optional: a host whose take_break only reports Ctrl-Breaks may name the flag a Ctrl-Break
  /// sets; take_break is then asked only while the flag is set.
  const volatile std::sig_atomic_t* break_flag = nullptr;
  /// Optional: a host whose read_char hands out the bytes of a buffer in order while any are
  /// left, and does nothing else for them, may name the buffer and the position of its next
  /// byte; the console then takes those bytes itself and calls read_char when none is left.
  const std::string* input = nullptr;
  size_t* input_pos = nullptr;
};

// The two editions differ only in this record; each executable's main picks one.
struct Edition {
  const char* program;      ///< "ferrolan" or "ferrolan88"
  const char* banner;       ///< the banner written at column 25 of row 2
  int graph_mode;           ///< MODE_448 (0) or MODE_225 (1) of the graphics device
  bool has_delay;           ///< whether Plot offers the Delay part
  KeywordTable plot_parts;  ///< the plot-part keywords of this edition
  const char* version;      ///< shown by --version
  int smith_part;           ///< the code of Smith in plot_parts: the last one
};
extern const Edition EDITION_FERROLAN;
extern const Edition EDITION_FERROLAN88;

// What a Ctrl-Break does depends on the phase the program is in.
enum class BreakPhase {
  PROMPT,   ///< waiting for a command: drop the line, back to the prompt (throws BreakToPrompt)
  COMMAND,  ///< a command runs: only abort_requested = 1
  LISTING,  ///< list_lines runs: emit the partial out_line to the screen, then BreakToPrompt
  ENTRY,    ///< an entry dialog waits: back to the dialog's own recovery point (BreakToEntry)
};

// Non-local returns. Only the command cycle catches BreakToPrompt and EndOfInput; only an
// entry dialog catches BreakToEntry.
struct BreakToPrompt {};
struct BreakToEntry {};
struct EndOfInput {};  ///< standard input ran out: the program ends as QUIT does

struct Console {
  Host host;
  const Edition* edition = &EDITION_FERROLAN;
  std::optional<Settings> settings;  ///< read once through host.getenv (run_settings)

  // Input state shared by every reader (console/input.h).
  int lookahead = -2;        ///< the character read but not consumed; -2: read a fresh one
  int input_status = 0;      ///< status of the last token; controls the next read
  std::string token_text;    ///< characters of the current word or number (at most 80)
  double token_value = 0.0;  ///< value of the last number token
  int last_char = '\n';      ///< the last line byte delivered, to end an unterminated last line
  bool lf_owed = false;      ///< a key's CR ended a wait: an LF that comes next is its own

  // Output line (console/output.h).
  std::string out_line;  ///< the line being assembled, at most 133 characters
  std::string date;      ///< the date text, fixed at its first use

  // Input lines, counted for the messages of a script: the line of the byte last read from the
  // host (an LF belongs to the line it ends) and the lines ended so far.
  int input_line = 0;
  int lines_ended = 0;

  // Shell services (console/services.h).
  int messages_shown = 0;     ///< messages shown in the run (error reports and the like)
  std::string last_message;   ///< the text of the last of them
  int last_message_line = 0;  ///< input_line when it was shown (0: before any input)
  int last_status = 0;        ///< the status most recently returned to a handler
  int abort_requested = 0;    ///< set by Ctrl-Break while a command runs
  BreakPhase phase = BreakPhase::PROMPT;
};
