// The circuit file reader: the line tokenizer, the sections of the file, and GET.
#include "circuit/circuit_file.h"

#include <sys/stat.h>

#include <locale.h>
#include <stdlib.h>

#include <bit>
#include <climits>
#include <cmath>

#include "circuit/listing.h"
#include "console/filenames.h"
#include "console/host_files.h"
#include "console/input.h"
#include "console/keywords.h"
#include "console/output.h"
#include "console/services.h"
#include "console/terminal.h"

constexpr int CTRL_Z = 26;
constexpr int BYTE_FF = 0xFF;
constexpr int VALUE_SLOTS = 5;
constexpr int NODE_MAX = 99;
constexpr int STEP_COUNT_MAX = 32767;  // the step count is a 16-bit field

// ---- the tokenizer ----------------------------------------------------------------------

bool file_read_whole(FileReader& r, std::FILE* file) {
  // A regular file in one read of its size (and one more that finds the end); anything else,
  // or a file that grew meanwhile, in reads of 64 KiB.
  std::setvbuf(file, nullptr, _IONBF, 0);  // straight into the bytes, not through a buffer
  struct stat st {};
  size_t want = 65536;
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    want = static_cast<size_t>(st.st_size) + 1;
  }
  for (;;) {
    const size_t at = r.bytes.size();
    r.bytes.resize(at + want);
    const size_t n = std::fread(r.bytes.data() + at, 1, want, file);
    r.bytes.resize(at + n);
    if (n < want) break;
    want = 65536;
  }
  return !std::ferror(file);
}

// The next byte of the file with carriage returns dropped; -1 at the end, which Ctrl-Z and the
// byte 0xFF also mark. Once the end is read it stays.
static int next_byte(FileReader& r) {
  while (!r.ended && r.next < r.bytes.size()) {
    const int ch = static_cast<unsigned char>(r.bytes[r.next++]);
    if (ch == '\r') continue;
    if (ch == CTRL_Z || ch == BYTE_FF) break;
    return ch;
  }
  r.ended = true;
  return -1;
}

static bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

static bool at_end(const FileReader& r) { return r.cursor >= r.line.size(); }

static void skip_blanks(FileReader& r) {
  while (!at_end(r) && is_blank(r.line[r.cursor])) ++r.cursor;
}

static void copy_token(FileReader& r) {
  r.token.clear();
  while (!at_end(r) && !is_blank(r.line[r.cursor])) r.token.push_back(r.line[r.cursor++]);
}

int file_next_line(FileReader& r) {
  r.line.clear();
  r.cursor = 0;
  for (;;) {
    int ch = next_byte(r);
    if (ch < 0) {
      if (!r.line.empty()) r.cutLine = true;
      r.line.clear();
      return FILE_END;
    }
    if (ch == '\n') return r.line.empty() ? FILE_EMPTY_LINE : FILE_LINE;
    if (static_cast<int>(r.line.size()) == FILE_LINE_MAX) return FILE_LONG_LINE;
    r.line.push_back(static_cast<char>(ch));
  }
}

void file_seek_column(FileReader& r, int col) {
  if (col <= 0) return;
  size_t position = static_cast<size_t>(col - 1);
  r.cursor = position < r.line.size() ? position : r.line.size();
}

std::string file_text_field(FileReader& r, int col, int n) {
  file_seek_column(r, col);
  std::string text;
  while (static_cast<int>(text.size()) < n - 1 && !at_end(r)) text.push_back(r.line[r.cursor++]);
  return text;
}

int file_integer(FileReader& r, int col) {
  file_seek_column(r, col);
  skip_blanks(r);
  if (at_end(r)) return 0;
  copy_token(r);
  size_t i = 0;
  bool negative = false;
  if (i < r.token.size() && (r.token[i] == '+' || r.token[i] == '-'))
    negative = r.token[i++] == '-';
  long long value = 0;
  for (; i < r.token.size() && r.token[i] >= '0' && r.token[i] <= '9'; ++i) {
    if (value <= INT_MAX) value = value * 10 + (r.token[i] - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < -INT_MAX) return -INT_MAX;
  return static_cast<int>(value);
}

// The multiplier of a letter of "afpnumkMGT"; 0 for any other character. The letter u is MICRO,
// as typed numbers have it.
static double multiplier_of(char letter) {
  switch (letter) {
    case 'a': return 1e-18;
    case 'f': return 1e-15;
    case 'p': return 1e-12;
    case 'n': return 1e-9;
    case 'u': return MICRO;
    case 'm': return 1e-3;
    case 'k': return 1e3;
    case 'M': return 1e6;
    case 'G': return 1e9;
    case 'T': return 1e12;
    default: return 0;
  }
}

// The leading part of text that forms a decimal number (sign, digits, point, exponent),
// converted as the C library does in the "C" locale; 0 when there is none.
static double decimal_prefix(const std::string& text) {
  size_t i = 0;
  auto digit = [&text](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string number = text.substr(0, i);
  return strtod_l(number.c_str(), nullptr, c_locale);
}

double file_number(FileReader& r, int col) {
  file_seek_column(r, col);
  skip_blanks(r);
  if (at_end(r)) return NOT_GIVEN;
  if (r.line[r.cursor] == 'I') {
    r.cursor = r.cursor + 3 < r.line.size() ? r.cursor + 3 : r.line.size();
    return INF_VALUE;
  }
  copy_token(r);
  double multiplier = 1;
  if (double m = multiplier_of(r.token.back()); m != 0) {
    multiplier = m;
    r.token.pop_back();
  }
  return decimal_prefix(r.token) * multiplier;
}

int file_keyword(FileReader& r, KeywordTable table, int col) {
  file_seek_column(r, col);
  skip_blanks(r);
  copy_token(r);
  for (int k = 0; table[k][0] != '\0'; ++k) {
    const char* keyword = table[k];
    size_t i = 0;
    for (; keyword[i] != '\0'; ++i) {
      char capital = (keyword[i] >= 'a' && keyword[i] <= 'z') ? keyword[i] - 32 : keyword[i];
      if (i >= r.token.size() || r.token[i] != capital) break;
    }
    if (keyword[i] == '\0') return k + 1;
  }
  return 0;
}

void file_skip_lines(FileReader& r, int k) {
  for (int n = 0; n < k; ++n) {
    int ch;
    do {
      ch = next_byte(r);
    } while (ch >= 0 && ch != '\n');
    if (ch < 0) return;
  }
}

// ---- the sections ----------------------------------------------------------------------

// Text for the screen: control characters become blanks (a 255 cannot occur: it ends the file).
static std::string screen_safe(std::string text) {
  blank_control_characters(&text);
  return text;
}

static bool usable(double v) { return std::isfinite(v) && v != INF_VALUE && v != NOT_GIVEN; }
static bool positive(double v) { return usable(v) && v > 0; }
static bool not_negative(double v) { return usable(v) && v >= 0; }

// The RS or RL line in the buffer into t; false (t unchanged) when it cannot be used.
static bool read_termination(FileReader& r, Termination* t) {
  double resistance = file_number(r, 10);
  int node = file_integer(r, 0);
  double conductance = 0;
  if (resistance != INF_VALUE) {
    if (!positive(resistance)) return false;
    conductance = 1 / resistance;
    if (!std::isfinite(conductance)) return false;
  }
  if (node < 0 || node > NODE_MAX) return false;
  t->conductance = conductance;
  t->node = node;
  return true;
}

// Whether the values of an element read from a file are ones the program can hold: every value
// of its type present and finite, of whatever sign the file gives it (a negative resistance
// models the active part of an oscillator, a zero value is a placeholder while a design is
// edited; the analysis shows what such a value does). Puts 0 in an optional resistance that was
// left out.
static bool element_values_usable(Element& e) {
  double* v = e.values;
  auto all_usable = [v](int n) {
    for (int k = 0; k < n; ++k) {
      if (!usable(v[k])) return false;
    }
    return true;
  };
  auto optional_resistance = [](double* slot) {
    if (*slot == NOT_GIVEN) *slot = 0;
    return usable(*slot);
  };
  switch (e.type) {
    case EL_RES:
    case EL_GM: return all_usable(1);
    case EL_CAP:
    case EL_IND:
      if (!all_usable(1)) return false;
      if (v[1] == NOT_GIVEN) return true;
      return usable(v[1]) && (v[2] == NOT_GIVEN || usable(v[2]));
    case EL_LINE:
    case EL_OSTUB:
    case EL_SSTUB:
    case EL_XFRMR: return all_usable(3);
    case EL_XTAL: return all_usable(3) && optional_resistance(&v[3]);
    case EL_MXTAL:
    case EL_TRANS: return all_usable(4) && optional_resistance(&v[4]);
    default: return false;
  }
}

// The element line in the buffer; false when it is left out.
static bool read_element(FileReader& r, Element* out) {
  Element e;
  for (double& slot : e.values) slot = NOT_GIVEN;
  const int type = file_keyword(r, KW_ELEMENT_TYPES, 5);
  if (type < EL_RES || type > EL_TRANS) return false;
  e.type = static_cast<ElementType>(type);
  e.name = screen_safe(file_text_field(r, 11, 11));
  e.nodes[0] = file_integer(r, 22);
  e.nodes[1] = file_integer(r, 0);
  if (e.type == EL_GM || e.type == EL_XFRMR) {
    e.nodes[2] = file_integer(r, 0);
    e.nodes[3] = file_integer(r, 0);
  } else if (e.type == EL_TRANS) {
    e.nodes[2] = file_integer(r, 0);
  }
  for (int node : e.nodes) {
    if (node < 0 || node > NODE_MAX) return false;
  }
  for (int slot = 0;; ++slot) {
    double v = file_number(r, 0);
    if (v == NOT_GIVEN) break;
    if (slot == VALUE_SLOTS) return false;  // more numbers than a record holds
    e.values[slot] = v;
  }
  if (!element_values_usable(e)) return false;
  *out = e;
  return true;
}

// The frequency line in the buffer; false when it is left out.
static bool read_sweep(FileReader& r, FreqSweep* out) {
  FreqSweep f;
  const int kind = file_keyword(r, KW_SWEEP_TYPES, 5);
  if (kind < SWEEP_LIN || kind > SWEEP_SINGLE) return false;
  f.kind = static_cast<SweepKind>(kind);
  f.start = file_number(r, 0);
  if (!positive(f.start)) return false;
  if (f.kind == SWEEP_LIN || f.kind == SWEEP_LOG) {
    f.stop = file_number(r, 0);
    if (!positive(f.stop) || f.stop < f.start) return false;
  }
  if (f.kind == SWEEP_LIN) {
    f.step = file_number(r, 0);
    if (!not_negative(f.step) || (f.step == 0 && f.stop > f.start)) return false;
  } else if (f.kind == SWEEP_LOG) {
    f.stepCount = file_integer(r, 0);
    if (f.stepCount < 1 || f.stepCount > STEP_COUNT_MAX) return false;
  }
  f.plotLow = NOT_GIVEN;
  f.plotHigh = NOT_GIVEN;
  *out = f;
  return true;
}

// What ended a section besides its empty line: an over-long line is lost, and so is a last
// line cut off without its line end.
static int lost_at_section_end(const FileReader& r, int status) {
  return status == FILE_LONG_LINE || (status == FILE_END && r.cutLine) ? 1 : 0;
}

int read_circuit_text(FileReader& r, Circuit& circuit) {
  int skipped = 0;
  std::string title;
  for (;;) {
    int ch = next_byte(r);
    if (ch < 0 || ch == '\n') break;
    if (static_cast<int>(title.size()) == FILE_TITLE_MAX) break;  // the 41st is dropped
    title.push_back(static_cast<char>(ch));
  }
  circuit.title = screen_safe(title);
  file_skip_lines(r, 1);

  for (Termination* t : {&circuit.source, &circuit.load}) {
    int status = file_next_line(r);
    if (status == FILE_END) {
      skipped += lost_at_section_end(r, status);
      r.cutLine = false;
      continue;
    }
    if (!read_termination(r, t)) ++skipped;
  }
  file_skip_lines(r, 1);

  int status;
  while ((status = file_next_line(r)) == FILE_LINE) {
    Element e;
    if (read_element(r, &e)) {
      circuit.elements.push_back(e);
    } else {
      ++skipped;
    }
  }
  skipped += lost_at_section_end(r, status);
  r.cutLine = false;
  file_skip_lines(r, 1);

  while ((status = file_next_line(r)) == FILE_LINE) {
    FreqSweep f;
    if (read_sweep(r, &f)) {
      circuit.sweeps.push_back(f);
    } else {
      ++skipped;
    }
  }
  skipped += lost_at_section_end(r, status);
  r.cutLine = false;
  return skipped;
}

// ---- GET --------------------------------------------------------------------------------

void read_circuit_file(Console& c, Circuit& circuit, std::string* circuit_file) {
  if (!read_file_name(c, circuit_file, "CKT")) return;
  load_circuit_path(c, circuit, host_path(c, *circuit_file));
}

void load_circuit_path(Console& c, Circuit& circuit, const std::string& path) {
  std::FILE* file = path.empty() ? nullptr : host_open_read(path);
  if (file == nullptr) {
    show_error(c, "Can't Open File");
    return;
  }
  clear_circuit(circuit);
  clear_screen(c);
  FileReader reader;
  file_read_whole(reader, file);
  std::fclose(file);
  int skipped = read_circuit_text(reader, circuit);
  circuit_listing(c, circuit, SCREEN, false);
  console_line_end(c);
  if (skipped > 0) show_error(c, "Bad Lines Skipped");
}
