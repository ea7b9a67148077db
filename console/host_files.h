// Host files: where a completed DOS name lives on this machine, the printer device PRN, and
// saves that replace a file only once the new one is complete.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"

// The host path for a completed DOS name ("B:\WORK\AMP.CKT", "AMP.CKT", "\AMP.CKT"). A drive
// letter stands for the directory in FERROLAN_DRIVE_A..D; a leading backslash is the root (of
// the drive's directory, or of the host); otherwise the name is relative to the current
// directory. Each existing entry is found whatever its case on disk; what does not exist keeps
// the capitalised name. A name with an empty extension ("AMP.") is the file without a point.
// A name that ends with a backslash, or names only a drive, is that directory ("" alone: ".").
// Returns "" when the drive letter has no setting or the name cannot stand for a host path.
std::string host_path(Console& c, const std::string& completed_dos_name);

// The ordinary (regular, not hidden) files of a host directory, names as they are on disk,
// sorted by name. Empty when the directory cannot be read.
std::vector<std::string> host_ordinary_files(const std::string& host_directory);
// Whether a host directory exists and holds at least one visible entry (a file or a
// subdirectory whose name does not begin with a point).
bool host_directory_has_entries(const std::string& host_directory);
// Whether the host path is a directory.
bool host_is_directory(const std::string& host_path);

// Opens an ordinary file for reading (binary); nullptr when it does not exist, is not an ordinary
// file (a directory, a device, a pipe) or cannot be read.
std::FILE* host_open_read(const std::string& host_path);

// The printer device PRN: the file named by FERROLAN_PRINTER, appended to; else the lp spooler
// found on PATH (its stdout and stderr go nowhere, Ctrl-C at the terminal does not reach it).
// nullptr when neither can be opened.
std::FILE* open_printer(Console& c);
// Closes what open_printer returned, waiting for the spooler to take the job. false when the
// output was not all delivered (a write failed, or the spooler failed).
bool close_printer(std::FILE* printer);
// Whether there is a printer to open (FERROLAN_PRINTER set, or lp on PATH); opens nothing.
bool printer_available(Console& c);

// A save in progress: the new file is written beside the old one and renamed over it only when
// it is complete. Destroying it without atomic_commit removes the new file and keeps the old.
struct AtomicFile {
  std::FILE* file = nullptr;       ///< the new file being written; nullptr when none is open
  std::string target;              ///< the host path the new file will replace
  std::string temp;                ///< the new file's own path, a hidden name in the same directory
  std::unique_ptr<char[]> buffer;  ///< the file's output buffer, large: long tables in few writes

  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
};

// Creates the new file beside path (keeping an old file's permissions). false, with nothing
// created, when it cannot be created or path names something other than an ordinary file.
// First removes the new files for the same target that a save killed before it could clean up
// left behind: hidden names of the pattern saves use, whose writing process is gone.
bool atomic_open(AtomicFile& f, const std::string& path);
// Starts the disk writing of what has reached the file descriptor fd so far, without waiting
// for it: a long file written in parts has less left for the commit's flush to the disk. Does
// nothing where the system cannot (a pipe, a terminal); the commit still reports every failure.
void start_writeback(int fd);
// Flushes the new file to the disk and renames it over the target. false when any write, the
// flush or the rename failed: the new file is removed and the old one is as it was.
bool atomic_commit(AtomicFile& f);
// Closes and removes the new file; the old one stays as it was. Harmless when nothing is open.
void atomic_discard(AtomicFile& f);
