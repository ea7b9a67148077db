// Commands through the shell, their output collected.
#include "tests/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/fixtures.h"

// Commands are composed as text for the shell, run by popen when only their output matters or by
// system with files for all three streams, and both ways turn the raw wait status into an exit
// status through one helper. Quoting ends the quoted part around each single quote: it's becomes
// 'it'\''s'.
std::string sh_quoted(const std::string& s) {
  std::string q = "'";
  for (char ch : s) {
    if (ch == '\'') {
      q += "'\\''";
    } else {
      q += ch;
    }
  }
  return q + "'";
}

static int exit_status(int raw) { return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

std::string command_output(const std::string& command, int* status) {
  std::string out;
  if (status != nullptr) *status = -1;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int raw = pclose(p);
  if (status != nullptr) *status = exit_status(raw);
  return out;
}

CommandRun run_command(const std::string& command, const std::string& input) {
  CommandRun r;
  TempDir dir("run");
  if (dir.path.empty()) return r;
  const std::string in = dir.path + "/in", out = dir.path + "/out", err = dir.path + "/err";
  if (!write_file(in, input)) return r;
  // The parentheses make the redirections cover the whole command, even a list such as "a; b".
  const std::string line =
      "(" + command + ") <" + sh_quoted(in) + " >" + sh_quoted(out) + " 2>" + sh_quoted(err);
  r.status = exit_status(std::system(line.c_str()));
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}
