// Host files: DOS names against host paths, the printer, atomic saves.
#include "console/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "console/services.h"

extern char** environ;

static char fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

static bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

static std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The name of the entry of dir that equals name ignoring case: an exact match first, else the
// lowest such name in byte order; name itself when there is none.
static std::string find_entry(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry == name) {
      found = true;
      best = entry;
      break;
    }
    if (same_ignoring_case(entry, name) && (!found || entry < best)) {
      found = true;
      best = entry;
    }
  }
  closedir(d);
  return found ? best : name;
}

std::string host_path(Console& c, const std::string& completed_dos_name) {
  std::string rest = completed_dos_name;
  std::string dir;  // the host directory reached so far; "" is the current directory
  bool on_drive = false;
  if (rest.size() >= 2 && rest[1] == ':') {
    char letter = fold(rest[0]);
    if (letter < 'A' || letter > 'D') return "";
    const std::string& value = run_settings(c).drives[static_cast<size_t>(letter - 'A')];
    if (value.empty()) return "";
    dir = value;
    on_drive = true;
    rest.erase(0, 2);
  }
  if (!rest.empty() && rest[0] == '\\') {
    if (!on_drive) dir.assign(1, '/');
    rest.erase(0, 1);
  }

  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t bs = rest.find('\\', from);
    parts.push_back(rest.substr(from, bs == std::string::npos ? std::string::npos : bs - from));
    if (bs == std::string::npos) break;
    from = bs + 1;
  }
  // DOS has no empty extension: "AMP." is the file AMP.
  std::string& last = parts.back();
  if (!last.empty() && last.back() == '.') last.pop_back();

  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool final_part = i + 1 == parts.size();
    if (part.empty()) {
      if (final_part) break;  // a trailing backslash: the directory itself
      return "";              // "A\\B": no such DOS directory
    }
    if (part == "." || part == ".." || part.find('/') != std::string::npos ||
        part.find('\0') != std::string::npos) {
      return "";
    }
    dir = join(dir, find_entry(dir, part));
  }
  return dir.empty() ? "." : dir;
}

std::vector<std::string> host_ordinary_files(const std::string& host_directory) {
  std::vector<std::string> names;
  DIR* d = opendir(host_directory.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden, and "." and ".."
    struct stat st {};
    if (stat(join(host_directory, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool host_directory_has_entries(const std::string& host_directory) {
  DIR* d = opendir(host_directory.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') {  // hidden entries, "." and ".." are not found by a search
      any = true;
      break;
    }
  }
  closedir(d);
  return any;
}

bool host_is_directory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::FILE* host_open_read(const std::string& path) {
  // Non-blocking, so that a pipe without a writer cannot hold the open.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) close(fd);
  return f;
}

// ---- The printer ----

// The spooler children still running, by the stream that feeds each.
static std::vector<std::pair<std::FILE*, pid_t>> spooler_jobs;

static std::string find_spooler(Console& c) {
  const std::optional<std::string>& path = run_settings(c).path;
  std::string dirs = path ? *path : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    size_t colon = dirs.find(':', from);
    std::string dir =
        dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = join(dir, "lp");
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return "";
}

static const char* printer_file(Console& c) {
  const std::string& value = run_settings(c).printer;
  return !value.empty() ? value.c_str() : nullptr;
}

bool printer_available(Console& c) {
  return printer_file(c) != nullptr || !find_spooler(c).empty();
}

// Starts the spooler with its standard input on a pipe; nullptr when it cannot be started.
static std::FILE* start_spooler(const std::string& program) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so that Ctrl-C at the terminal does not cancel the job.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  char arg0[] = "lp";
  char* argv[] = {arg0, nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return nullptr;
  }
  std::FILE* f = fdopen(fds[1], "wb");
  if (f == nullptr) {
    close(fds[1]);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  // A spooler that dies early must not take the program with it: writes then fail instead.
  signal(SIGPIPE, SIG_IGN);
  spooler_jobs.emplace_back(f, pid);
  return f;
}

std::FILE* open_printer(Console& c) {
  if (const char* file = printer_file(c)) return std::fopen(file, "ab");
  std::string spooler = find_spooler(c);
  if (spooler.empty()) return nullptr;
  return start_spooler(spooler);
}

bool close_printer(std::FILE* printer) {
  if (printer == nullptr) return false;
  // The spooler's job is found while the stream is still open: once closed, its address is
  // no longer the stream's.
  auto job = std::find_if(spooler_jobs.begin(), spooler_jobs.end(),
                          [printer](const auto& j) { return j.first == printer; });
  pid_t pid = -1;
  if (job != spooler_jobs.end()) {
    pid = job->second;
    spooler_jobs.erase(job);
  }
  bool ok = std::fflush(printer) == 0 && !std::ferror(printer);
  ok = (std::fclose(printer) == 0) && ok;
  if (pid != -1) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

// ---- Atomic saves ----

AtomicFile::~AtomicFile() { atomic_discard(*this); }

// The hidden name of a new file for the target base, as the save of process pid writes it.
static std::string temp_name(const std::string& base, long pid, unsigned serial) {
  return "." + base + ".~" + std::to_string(pid) + "-" + std::to_string(serial);
}

// The process that wrote name, when name is a new file for base exactly as temp_name forms it;
// 0 when it is not.
static long temp_writer(const std::string& name, const std::string& base) {
  const std::string head = "." + base + ".~";
  if (name.compare(0, head.size(), head) != 0) return 0;
  const size_t dash = name.find('-', head.size());
  if (dash == std::string::npos) return 0;
  const std::string pid = name.substr(head.size(), dash - head.size());
  const std::string serial = name.substr(dash + 1);
  auto digits = [](const std::string& text) {
    return !text.empty() && text.size() <= 10 && (text[0] != '0' || text == "0") &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  };
  if (!digits(pid) || !digits(serial)) return 0;
  return std::stol(pid);
}

// Removes the new files that saves to base in dir left behind when they were killed before
// they could: those of the naming pattern whose process is gone. Nothing else is touched.
static void remove_stale_temps(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    const long pid = temp_writer(name, base);
    if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or unknown
    stale.push_back(name);
  }
  closedir(d);
  for (const std::string& name : stale) {
    struct stat st {};
    if (lstat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink((dir + name).c_str());
  }
}

bool atomic_open(AtomicFile& f, const std::string& path) {
  atomic_discard(f);
  std::string target = path;
  // A link is followed: the file it points at is the one replaced.
  struct stat lst {};
  if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    target = resolved;
  }
  struct stat st {};
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;

  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  remove_stale_temps(dir, base);
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = dir + temp_name(base, static_cast<long>(getpid()), ++serial);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (exists) fchmod(fd, st.st_mode & 07777);
    f.file = fdopen(fd, "wb");
    if (f.file == nullptr) {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    // Long tables go out in large blocks rather than in pieces of the disk's block size.
    constexpr size_t BUFFER_BYTES = size_t{1} << 16;
    if (!f.buffer) f.buffer.reset(new (std::nothrow) char[BUFFER_BYTES]);
    if (f.buffer) std::setvbuf(f.file, f.buffer.get(), _IOFBF, BUFFER_BYTES);
    f.target = target;
    f.temp = temp;
    return true;
  }
  return false;
}

void start_writeback(int fd) {
  if (fd >= 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool atomic_commit(AtomicFile& f) {
  if (f.file == nullptr) return false;
  bool ok = std::fflush(f.file) == 0 && !std::ferror(f.file);
  ok = ok && fsync(fileno(f.file)) == 0;
  ok = (std::fclose(f.file) == 0) && ok;
  f.file = nullptr;
  ok = ok && std::rename(f.temp.c_str(), f.target.c_str()) == 0;
  if (!ok) unlink(f.temp.c_str());
  f.temp.clear();
  return ok;
}

void atomic_discard(AtomicFile& f) {
  if (f.file != nullptr) {
    std::fclose(f.file);
    f.file = nullptr;
  }
  if (!f.temp.empty()) {
    unlink(f.temp.c_str());
    f.temp.clear();
  }
}
