// The command line of both editions.
#include "host/command_line.h"

#include <cstring>

// Sorts the arguments into a CommandLine and prepares the text and messages of a batch run.
// Scanning starts at index 0, so argv must come without the program name. The first bad argument
// ends the scan with false and a text in error, while fields set before it keep their values.
bool parse_command_line(int argc, const char* const* argv, CommandLine* line, std::string* error) {
  bool options = true;
  bool have_file = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && (arg == "-c" || arg == "-f" || arg == "--plot-dir")) {
      if (i + 1 >= argc) {
        *error = "option '" + arg + "' needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "-c -f" makes "-f" the commands.
      const std::string value = argv[++i];
      if (arg == "--plot-dir") {
        line->plot_dir = value;
        continue;
      }
      // Testing the flag and not the strings makes an empty -c count as well.
      if (line->batch) {
        *error = "only one of -c and -f, once";
        return false;
      }
      line->batch = true;
      (arg == "-c" ? line->commands : line->script_path) = value;
      continue;
    }
    if (options && (arg == "-h" || arg == "--help")) {
      line->help = true;
      continue;
    }
    if (options && arg == "--version") {
      line->version = true;
      continue;
    }
    // A lone "-" is too short to match and is taken as the circuit file.
    if (options && arg.size() > 1 && arg[0] == '-') {
      *error = "unknown option '" + arg + "'";
      return false;
    }
    if (have_file) {
      *error = "only one circuit file is taken ('" + arg + "')";
      return false;
    }
    have_file = true;
    line->file = arg;
  }
  return true;
}

std::string commands_as_lines(std::string_view commands) {
  std::string lines;
  lines.reserve(commands.size() + 1);
  for (char ch : commands) lines.push_back(ch == ';' ? '\n' : ch);
  // "list;bogus" becomes two ended lines; a final ';' gains no extra one, and empty input stays
  // empty.
  if (!lines.empty() && lines.back() != '\n') lines.push_back('\n');
  return lines;
}

std::string batch_message_line(const char* program, const CommandLine& line, int input_line,
                               const std::string& message) {
  std::string where;
  // Zero marks a message raised before any script line was read, so the circuit file is named
  // instead.
  if (input_line == 0) {
    where = line.file;
  } else {
    where = (line.script_path.empty() ? std::string("-c") : line.script_path) + ":" +
            std::to_string(input_line);
  }
  return std::string(program) + ": " + where + ": " + message;
}
