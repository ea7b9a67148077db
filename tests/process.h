// Running the real programs and other commands from the tests, through the shell: the helpers
// that the tests of the host, the golden sessions and the terminal tests share.
#pragma once

#include <string>

// A word for the shell: s in single quotes, any single quote in it kept.
std::string sh_quoted(const std::string& s);

// The standard output of a shell command line, read as it runs (standard input and the error
// stream are the test's own). status, when given, receives the exit status, or -1 when the
// command did not exit normally.
std::string command_output(const std::string& command, int* status = nullptr);

struct CommandRun {
  int status = -1;  ///< the exit status, or -1 when the command did not exit normally
  std::string out;
  std::string err;
};

// Runs a shell command line with input on its standard input; both outputs are collected.
CommandRun run_command(const std::string& command, const std::string& input);
