// The command table: every command word with its handler, and the keyword table read from it.
#include "shell/commands.h"

#include <array>
#include <cstddef>
#include <iterator>

// ORDER COMMANDS: a command's number is its position; new commands go at the end, one a line.
// clang-format off
constexpr Command COMMANDS[] = {
    {"NEW", cmd_new},
    {"CLear", cmd_clear},
    {"List", cmd_list},
    {"Append", cmd_append},
    {"Insert", cmd_insert},
    {"Change", cmd_change},
    {"DELete", cmd_delete},
    {"Print", cmd_print},
    {"QUIT", cmd_quit},
    {"RS", cmd_rs},
    {"RL", cmd_rl},
    {"SAve", cmd_save},
    {"Title", cmd_title},
    {"DIRectory", cmd_directory},
    {"ANal", cmd_anal},
    {"INPut", cmd_input},
    {"Gain", cmd_gain},
    {"SOurce", cmd_source},
    {"LOad", cmd_load},
    {"GET", cmd_get},
    {"Plot", cmd_plot},
    {"TUne", cmd_tune},
    {"Help", cmd_help},
    {"", nullptr},
};
// clang-format on
// ORDER COMMANDS (end)

constexpr int COMMAND_COUNT = static_cast<int>(std::size(COMMANDS)) - 1;

// The keyword column of COMMANDS, its end included.
static constexpr auto COMMAND_WORDS = [] {
  std::array<const char*, std::size(COMMANDS)> words{};
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = COMMANDS[k].keyword;
  return words;
}();

const KeywordTable KW_COMMANDS = COMMAND_WORDS.data();

bool run_command(Shell& s, int number) {
  if (number < 1 || number > COMMAND_COUNT) return false;
  COMMANDS[number - 1].handler(s);
  return true;
}
