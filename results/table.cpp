// The response table.
#include "results/table.h"

#include <cmath>
#include <vector>

#include "console/services.h"
#include "console/terminal.h"

// ORDER INPUT_RESPONSES: titles of Z REturn RHo Vswr Mmloss.
static const char* const INPUT_TITLES[INPUT_RESPONSE_COUNT] = {
    "Impedance    ", "Return Loss ", "Reflct Coef ", "VSWR    ", "MM Loss   "};
// ORDER GAIN_RESPONSES: titles of Gp V Z I Y.
static const char* const GAIN_TITLES[GAIN_RESPONSE_COUNT] = {
    "Transducer Gain", "Voltage Gain ", "Trans Impedance ", "Current Gain ", "Trans Admittance"};

enum ValueForm { FORM_SI, FORM_DB, FORM_RATIO, FORM_VSWR };

// ORDER INPUT_RESPONSES
static const ValueForm INPUT_FORMS[INPUT_RESPONSE_COUNT] = {FORM_SI, FORM_DB, FORM_RATIO, FORM_VSWR,
                                                            FORM_DB};
// ORDER GAIN_RESPONSES
static const ValueForm GAIN_FORMS[GAIN_RESPONSE_COUNT] = {FORM_DB, FORM_DB, FORM_SI, FORM_DB,
                                                          FORM_SI};

// The entry of a selection's table; "" or FORM_SI for a code outside it.
template <int N>
static const char* title_of(const char* const (&titles)[N], int selection) {
  return selection >= 1 && selection <= N ? titles[selection - 1] : "";
}

template <int N>
static ValueForm form_of(const ValueForm (&forms)[N], int selection) {
  return selection >= 1 && selection <= N ? forms[selection - 1] : FORM_SI;
}

TableState::~TableState() {
  if (printer != nullptr) close_printer(printer);
}

// A failing destination is reported once per ANal, without moving the table's cursor; the
// tables go on on the screen alone.
static void copy_failed(Console& c, TableState& t, const char* message) {
  if (!t.copyFailed) {
    save_cursor(c);
    show_error(c, message);
    restore_cursor(c);
  }
  t.copyFailed = true;
}

// The tables this ANal already wrote to the file go first into its new version.
static bool carry_earlier_tables(const std::string& path, std::FILE* to) {
  std::FILE* from = host_open_read(path);
  if (from == nullptr) return false;
  std::setvbuf(from, nullptr, _IONBF, 0);  // straight into the buffer below
  std::vector<char> buffer(size_t{1} << 16);
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
    if (std::fwrite(buffer.data(), 1, n, to) != n) ok = false;
  }
  if (std::ferror(from)) ok = false;
  std::fclose(from);
  return ok;
}

static void open_copy(Console& c, const Circuit& circuit, TableState& t) {
  t.stream = SCREEN;
  const std::string& name = circuit.resultsCopyName;
  if (name.empty() || t.copyFailed) return;
  if (name == "PRN") {
    t.printer = open_printer(c);
    if (t.printer == nullptr) {
      copy_failed(c, t, "Can't Open Printer");
      return;
    }
    t.stream = OutStream{t.printer};
    return;
  }
  const std::string path = host_path(c, name);
  if (path.empty() || !atomic_open(t.file, path)) {
    copy_failed(c, t, "Can't Open File");
    return;
  }
  if (t.tablesCopied > 0 && !carry_earlier_tables(path, t.file.file)) {
    atomic_discard(t.file);
    copy_failed(c, t, "Can't Write File");
    return;
  }
  t.stream = OutStream{t.file.file};
}

static void page_head(Console& c, const Circuit& circuit, TableState& t) {
  char head[160];
  std::snprintf(head, sizeof head, "%-*s  %s", 40, circuit.title.c_str(), date_text(c).c_str());
  put_text(c, 1, head);
  emit_line(c, t.stream, true);
  emit_line(c, t.stream, true);
  put_text(c, 11, "Frequency");
  put_text(c, 19, title_of(INPUT_TITLES, circuit.inputResponse));
  put_text(c, 19, title_of(GAIN_TITLES, circuit.gainResponse));
  put_text(c, 19, title_of(INPUT_TITLES, circuit.inputResponse));
  emit_line(c, t.stream, true);
  emit_line(c, t.stream, true);
  t.rowCount = 1;
}

int table_begin(Console& c, const Circuit& circuit, TableState& t) {
  open_copy(c, circuit, t);
  page_head(c, circuit, t);
  return 1;
}

// One quantity in 19 columns: the value field of its form (11) and the angle (8). An undefined
// quantity shows "UNDEF " and no angle.
static void put_quantity(LineFields& f, ValueForm form, Polar p) {
  const bool undefined = polar_undefined(p);
  if (undefined) {
    field_text(f, 11, "UNDEF ");
  } else if (form == FORM_DB) {
    if (p.value == 0) {
      field_text(f, 11, "-INF  ");
    } else if (p.value == NOT_GIVEN) {
      field_text(f, 11, "UNDEF ");
    } else {
      field_fixed(f, 11, 2, 20 * std::log10(p.value));
    }
  } else if (form == FORM_VSWR) {
    if (p.value == NOT_GIVEN) {
      field_text(f, 11, " INF");
    } else {
      field_fixed(f, 11, 2, p.value);
    }
  } else if (p.value == NOT_GIVEN) {
    field_text(f, 11, "UNDEF ");
  } else if (form == FORM_RATIO) {
    field_fixed(f, 11, 3, p.value);
  } else {
    field_si(f, 11, 4, p.value);
  }
  if (undefined) {
    field_text(f, 8, "");
  } else {
    field_fixed(f, 8, 2, p.angle);
  }
}

// The row is assembled in place and added to the line in one piece.
void table_row_fields(const Circuit& circuit, const PointResult& r, LineFields& f) {
  f.used = 0;
  field_si(f, 11, 4, r.frequency);
  const ValueForm input = form_of(INPUT_FORMS, circuit.inputResponse);
  put_quantity(f, input, r.input);
  put_quantity(f, form_of(GAIN_FORMS, circuit.gainResponse), r.gain);
  put_quantity(f, input, r.output);
}

void table_row_text(Console& c, const Circuit& circuit, TableState& t, std::string_view row) {
  if (t.rowCount == TABLE_PAGE_ROW) {
    c.out_line.push_back('\f');
    page_head(c, circuit, t);
  }
  ++t.rowCount;
  put_fields(c, row);
  emit_line(c, t.stream, true);
}

void table_row(Console& c, const Circuit& circuit, TableState& t, const PointResult& r) {
  LineFields f;
  table_row_fields(circuit, r, f);
  table_row_text(c, circuit, t, std::string_view(f.text, static_cast<size_t>(f.used)));
}

void table_end(Console& c, TableState& t) {
  if (t.stream.file != nullptr) {
    std::fputc('\f', t.stream.file);
    if (t.printer != nullptr) {
      const bool printed = close_printer(t.printer);
      t.printer = nullptr;
      if (!printed) copy_failed(c, t, "Printer Error");
    } else {
      if (atomic_commit(t.file)) {
        ++t.tablesCopied;
      } else {
        copy_failed(c, t, "Can't Write File");
      }
    }
    t.stream = SCREEN;
  }
  console_line_end(c);
}

void table_abort(Console& c, TableState& t) { table_end(c, t); }

SweepConsumer table_consumer(Console& c, const Circuit& circuit, TableState& t) {
  SweepConsumer s;
  s.begin = [&c, &circuit, &t](const FreqSweep&) { return table_begin(c, circuit, t); };
  s.row = [&c, &circuit, &t](const PointResult& r, int) { table_row(c, circuit, t, r); };
  // Where the points are solved on several threads, so are their rows' fields.
  s.text = [&circuit](const PointResult& r, LineFields& f) { table_row_fields(circuit, r, f); };
  s.rowText = [&c, &circuit, &t](std::string_view row, int) { table_row_text(c, circuit, t, row); };
  s.end = [&c, &t] { table_end(c, t); };
  s.abort = [&c, &t] { table_abort(c, t); };
  return s;
}
