// File names: the DOS name rules, wildcard matching and the five-to-a-line directory listing.
#include "console/filenames.h"

#include <algorithm>
#include <vector>

#include "console/host_files.h"
#include "console/input.h"
#include "console/services.h"
#include "console/terminal.h"

constexpr const char* DRIVE_LETTERS = "ABCD";
constexpr const char* DIRECTORY_FORBIDDEN = "?.,;:=*/+<>";
constexpr const char* NAME_FORBIDDEN = ",;:=/+<>";
constexpr size_t DIRECTORY_MAX = 65;  // counting the final backslash
constexpr size_t BASE_MAX = 8;
constexpr size_t EXTENSION_MAX = 3;

bool char_in(const char* text, int ch) {
  if (text == nullptr || ch == 0) return false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) == static_cast<unsigned char>(ch)) return true;
  }
  return false;
}

static char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

// Control characters, the blank and everything from 127 up are never part of a name.
static bool outside_name_set(char ch) {
  unsigned char u = static_cast<unsigned char>(ch);
  return u <= 32 || u >= 127;
}

// A typed name taken apart and assembled.
struct DosName {
  std::string where;      ///< drive and directory as they go into the name ("B:\WORK\")
  std::string base;       ///< base name, wildcards included
  std::string extension;  ///< extension without its point
  bool point = false;     ///< whether the name has a point (an extension part, maybe empty)
  bool wildcard = false;  ///< a "*" or "?" in base or extension, or an empty base name
  std::string full() const { return where + base + (point ? "." + extension : ""); }
};

// Whether the directory part (with its drive) exists: a search of everything in it must find
// an entry. A directory below the root always holds "." and ".."; a root may be empty.
static bool directory_exists(Console& c, const std::string& drive, const std::string& part) {
  std::string host = host_path(c, drive + part);
  if (host.empty()) return false;
  if (part == "\\") return host_directory_has_entries(host);
  return host_is_directory(host);
}

// Reads a base name or extension from text at *i up to the next point or the end, at most max
// characters; a "*" ends it at once. false when it is too long or holds a forbidden character.
static bool read_name_part(const std::string& text, size_t* i, size_t max, std::string* out,
                           bool* wildcard) {
  while (*i < text.size() && text[*i] != '.') {
    char ch = upper(text[*i]);
    if (out->size() >= max) return false;
    if (ch == '*') {
      out->push_back(ch);
      *wildcard = true;
      ++*i;
      return true;
    }
    if (ch == '?') {
      *wildcard = true;
    } else if (char_in(NAME_FORBIDDEN, ch) || outside_name_set(ch)) {
      return false;
    }
    out->push_back(ch);
    ++*i;
  }
  return true;
}

// Steps 1 to 5 of the name rules; false on any rejection.
static bool parse_name(Console& c, char default_drive, const std::string& default_directory,
                       const char* default_extension, const std::string& text, DosName* out) {
  DosName n;
  size_t i = 0;
  std::string drive;
  if (!text.empty() && text[0] == ':') {
    i = 1;
  } else if (text.size() >= 2 && text[1] == ':') {
    char letter = upper(text[0]);
    if (!char_in(DRIVE_LETTERS, letter)) return false;
    drive = std::string(1, letter) + ":";
    i = 2;
  } else if (default_drive != ' ' && default_drive != '\0') {
    drive = std::string(1, upper(default_drive)) + ":";
  }

  std::string directory;
  size_t last_backslash = text.rfind('\\');
  if (last_backslash != std::string::npos && last_backslash >= i) {
    directory = text.substr(i, last_backslash + 1 - i);
    i = last_backslash + 1;
  } else {
    directory = default_directory;
  }
  if (directory.size() > DIRECTORY_MAX) return false;
  if (!directory.empty()) {
    for (char& ch : directory) {
      ch = upper(ch);
      if (char_in(DIRECTORY_FORBIDDEN, ch) || outside_name_set(ch)) return false;
    }
    if (!directory_exists(c, drive, directory)) return false;
  }
  n.where = drive + directory;

  if (!read_name_part(text, &i, BASE_MAX, &n.base, &n.wildcard)) return false;
  if (n.base.empty()) {
    n.base.assign(1, '*');
    n.wildcard = true;
  }

  if (i == text.size()) {
    if (default_extension != nullptr && default_extension[0] != '\0') {
      n.point = true;
      for (const char* p = default_extension; *p != '\0'; ++p) n.extension.push_back(upper(*p));
    }
  } else {
    if (text[i] != '.') return false;
    ++i;
    n.point = true;
    if (!read_name_part(text, &i, EXTENSION_MAX, &n.extension, &n.wildcard)) return false;
  }
  if (i != text.size()) return false;
  *out = n;
  return true;
}

bool check_file_name(Console& c, char default_drive, const std::string& default_directory,
                     const char* default_extension, std::string* name) {
  if (name->empty()) return false;
  DosName n;
  if (!parse_name(c, default_drive, default_directory, default_extension, *name, &n)) return false;
  if (n.wildcard) return false;
  *name = n.full();
  return true;
}

// A part of a DOS name as the search compares it: padded with blanks to its width, a "*"
// turned into "?" up to the end.
static std::string search_template(const std::string& part, size_t width) {
  std::string t;
  for (char ch : part) {
    if (ch == '*') {
      t.append(width - t.size(), '?');
      return t;
    }
    t.push_back(ch);
  }
  t.append(width - t.size(), ' ');
  return t;
}

static bool template_matches(const std::string& pattern, const std::string& name) {
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '?' && pattern[k] != name[k]) return false;
  }
  return true;
}

// The DOS form of a host file name (capitals), or false when the name is no 8.3 name.
static bool dos_form(const std::string& host, std::string* base, std::string* extension) {
  size_t point = host.find('.');
  std::string b = host.substr(0, point);
  std::string e = point == std::string::npos ? "" : host.substr(point + 1);
  if (b.empty() || b.size() > BASE_MAX || e.size() > EXTENSION_MAX) return false;
  if (point != std::string::npos && e.empty()) return false;  // "AMP." is no DOS name
  for (std::string* part : {&b, &e}) {
    for (char& ch : *part) {
      if (ch == '.' || ch == '*' || ch == '?' || ch == '\\' || char_in(NAME_FORBIDDEN, ch) ||
          outside_name_set(ch)) {
        return false;
      }
      ch = upper(ch);
    }
  }
  *base = b;
  *extension = e;
  return true;
}

bool list_directory(Console& c, char default_drive, const std::string& default_directory,
                    const char* default_extension, const std::string& pattern) {
  DosName n;
  if (!parse_name(c, default_drive, default_directory, default_extension, pattern, &n))
    return false;
  const std::string base_pattern = search_template(n.base, BASE_MAX);
  const std::string extension_pattern = search_template(n.extension, EXTENSION_MAX);

  struct Found {
    std::string base;
    std::string extension;
  };
  std::vector<Found> found;
  std::string host = host_path(c, n.where);
  if (!host.empty()) {
    for (const std::string& name : host_ordinary_files(host)) {
      Found f;
      if (!dos_form(name, &f.base, &f.extension)) continue;
      if (!template_matches(base_pattern, search_template(f.base, BASE_MAX)) ||
          !template_matches(extension_pattern, search_template(f.extension, EXTENSION_MAX))) {
        continue;
      }
      found.push_back(f);
    }
  }
  // Names that differ on disk only in case are one DOS name.
  auto order = [](const Found& a, const Found& b) {
    return a.base != b.base ? a.base < b.base : a.extension < b.extension;
  };
  std::stable_sort(found.begin(), found.end(), order);
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Found& a, const Found& b) {
                            return a.base == b.base && a.extension == b.extension;
                          }),
              found.end());

  for (size_t k = 0; k < found.size(); ++k) {
    std::string entry = found[k].base;
    entry.append(BASE_MAX - entry.size(), ' ');
    if (found[k].extension.empty()) {
      entry.append(1 + EXTENSION_MAX, ' ');
    } else {
      entry += "." + found[k].extension;
      entry.append(BASE_MAX + 1 + EXTENSION_MAX - entry.size(), ' ');
    }
    console_write(c, entry);
    if (k % 5 == 4) {
      console_line_end(c);
    } else {
      console_write(c, "    ");
    }
  }
  console_line_end(c);
  return true;
}

bool read_file_name(Console& c, std::string* name, const char* default_extension) {
  int status = read_rest_of_line(c, name, FILE_NAME_SIZE);
  c.last_status = status == TOK_EMPTY ? TOK_EOL : status;
  if (status != TOK_EOL || !check_file_name(c, ' ', "", default_extension, name)) {
    show_error(c, "Illegal File Name");
    return false;
  }
  return true;
}
