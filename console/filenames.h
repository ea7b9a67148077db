// File names and the directory listing: typed DOS names checked, capitalised and completed with a
// default extension; patterns with the wildcards "*" and "?" listed five names to a line.
#pragma once

#include <string>

#include "console/console.h"

// Whether the character ch occurs in text; the terminating zero never counts.
bool char_in(const char* text, int ch);

// Checks a typed name by the DOS rules (drive A: to D:, a backslash directory that must exist,
// a base name of 1 to 8 and an extension of up to 3 characters, no wildcards), converts it to
// capitals and completes it with default_extension ("CKT", "AC"; "" for none) when it has no
// point. default_drive is a letter or ' ' for none. Returns true and replaces *name by the
// completed name, or false (name untouched) on any rejection.
bool check_file_name(Console& c, char default_drive, const std::string& default_directory,
                     const char* default_extension, std::string* name);

constexpr int FILE_NAME_SIZE = 80;  // a typed name holds at most 79 characters

// The rest of the command line as a file name, checked and completed with default_extension by
// check_file_name (no default drive or directory); false after "Illegal File Name" (nothing
// typed, too long, or refused by the name rules). The line is used up either way.
bool read_file_name(Console& c, std::string* name, const char* default_extension);

// Lists the ordinary files that match a pattern (the same rules, wildcards allowed, an empty
// pattern meaning "*" with default_extension), sorted by name, five to a screen line: base name
// in 8 columns, the point, the extension in 3. Returns true when listed (no match: a line end
// only), false when the pattern is rejected; then nothing is written.
bool list_directory(Console& c, char default_drive, const std::string& default_directory,
                    const char* default_extension, const std::string& pattern);
