// The command line of both editions: the options, a batch script of command lines, and a
// circuit file loaded before the first prompt.
#pragma once

#include <string>
#include <string_view>

constexpr int EXIT_USAGE = 2;  // a wrong option, or a script that cannot be read

// What the command line asks for.
struct CommandLine {
  bool help = false;        ///< -h, --help
  bool version = false;     ///< --version
  std::string file;         ///< FILE: the circuit file loaded as GET loads it; "" for none
  bool batch = false;       ///< -c or -f: command lines from the script, not standard input
  std::string commands;     ///< -c COMMANDS as given
  std::string script_path;  ///< -f SCRIPT as given
  std::string plot_dir;     ///< --plot-dir DIR: where graph pages are saved; "" for none
};

// Reads the arguments after the program name. False, with the complaint in error, for an
// unknown option, an option without its value, -c together with -f (or either twice), or more
// than one FILE. "--" ends the options; "-" alone is a FILE.
bool parse_command_line(int argc, const char* const* argv, CommandLine* line, std::string* error);

// The command lines of a -c text: a newline or a ';' ends each line; an empty piece is an empty
// line, except the one after a final newline or ';'. The result ends with a newline (or is
// empty for an empty text).
std::string commands_as_lines(std::string_view commands);

// The line on standard error for the message that ended a batch run:
// "PROGRAM: SCRIPT:LINE: MESSAGE", or "PROGRAM: FILE: MESSAGE" for a message of the FILE that
// was loaded before the first line (line 0). SCRIPT is "-c" for -c lines.
std::string batch_message_line(const char* program, const CommandLine& line, int input_line,
                               const std::string& message);
