// The reference shown three ways: the screen lines of Help, roff for the man page, Markdown.
#include "shell/reference.h"

#include <cstring>
#include <string_view>

#include "console/keywords.h"
#include "shell/commands.h"
#include "shell/reference_files.h"

// The topics whose names are keywords of a table, and that table.
static KeywordTable table_of(RefKind kind) {
  // Sections and subjects are not keywords of a table. The null they get here becomes value 0 in
  // keyword_value and an empty shortest form line.
  switch (kind) {
    case RefKind::COMMAND: return KW_COMMANDS;
    case RefKind::SWEEP: return KW_SWEEP_TYPES;
    case RefKind::ELEMENT: return KW_ELEMENT_TYPES;
    default: return nullptr;
  }
}

// Values count from 1 in table order, which leaves 0 free for a name that is not in the table or
// for a null table. The comparison is exact, case included.
static int keyword_value(KeywordTable table, const char* name) {
  for (int i = 0; table != nullptr && table[i][0] != '\0'; ++i)
    if (std::strcmp(table[i], name) == 0) return i + 1;
  return 0;
}

// Finds the form by trial: the keyword grows one capital at a time until keyword_match gives back
// the same value, so the rules for abbreviations stay in that one function. For New the tries are
// N, NE and NEW. If no try is accepted, the whole word is returned, and a value without a keyword
// gives an empty string.
std::string ref_shortest_form(KeywordTable table, int value) {
  const char* keyword = keyword_at(table, value);
  if (keyword == nullptr) return "";
  std::string word;
  for (const char* k = keyword; *k != '\0'; ++k) {
    // Only ASCII small letters move, as 'e' (101) to 'E' (69); digits and signs stay as they are.
    word += *k >= 'a' && *k <= 'z' ? static_cast<char>(*k - 32) : *k;
    if (keyword_match(table, word.c_str()) == value) return word;
  }
  return word;
}

// Built on the first call and unchanged afterwards, so the pointer returned stays valid. Topics
// are grouped by kind, commands first, so a value from this table is no index into REF_TOPICS;
// ref_topic_at goes back through the name. The empty name at the end closes the table for loops
// such as the one in keyword_value.
KeywordTable ref_topic_table() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> out;
    for (RefKind kind :
         {RefKind::COMMAND, RefKind::SWEEP, RefKind::ELEMENT, RefKind::SECTION, RefKind::SUBJECT}) {
      for (const RefTopic* t = REF_TOPICS; t->name != nullptr; ++t)
        if (t->kind == kind && t->name[0] != '\0') out.push_back(t->name);
    }
    out.push_back("");
    return out;
  }();
  return names.data();
}

// Takes a value of ref_topic_table. Where topics share a name, the first one in REF_TOPICS is
// returned.
const RefTopic* ref_topic_at(int value) {
  const char* name = keyword_at(ref_topic_table(), value);
  if (name == nullptr) return nullptr;
  for (const RefTopic* t = REF_TOPICS; t->name != nullptr; ++t)
    if (std::strcmp(t->name, name) == 0) return t;
  return nullptr;
}

// ---- The markup, read line by line ---------------------------------------------------------

enum class LineKind { BLANK, TEXT, VERBATIM, ITEM, MESSAGES };

// Backquotes are still in the text, since each output treats the literal parts in its own way.
// BLANK and MESSAGES carry no text.
struct MarkupLine {
  LineKind kind;
  std::string text;  ///< without its marker
};

// The lines of a text for an edition (nullptr: every line, as the man page has them).
static std::vector<MarkupLine> parse(const char* text, const Edition* edition) {
  std::vector<MarkupLine> out;
  std::string_view rest = text;
  while (!rest.empty()) {
    // A last line without a line end is taken whole, as npos then reaches to the end of the text.
    // A line end that closes the text adds no blank line: "a\n" gives one line.
    size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // This marker goes first, so the remainder can carry a marker of its own: "%D @ x" becomes an
    // ITEM with the text "x".
    if (line.rfind("%D ", 0) == 0) {
      if (edition != nullptr && !edition->has_delay) continue;
      line = line.substr(3);
    }
    if (line == "%M") {
      out.push_back({LineKind::MESSAGES, ""});
    } else if (line.empty()) {
      out.push_back({LineKind::BLANK, ""});
    } else if (line.rfind("@ ", 0) == 0) {
      out.push_back({LineKind::ITEM, line.substr(2)});
    } else if (line.rfind("  ", 0) == 0) {
      out.push_back({LineKind::VERBATIM, line.substr(2)});
    } else {
      out.push_back({LineKind::TEXT, line});
    }
  }
  return out;
}

// The text with its backquotes taken out, and each literal part passed through literal().
template <typename Plain, typename Literal>
static std::string inline_text(const std::string& line, Plain plain, Literal literal) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    // "Type `New`." gives plain("Type "), literal("New") and plain("."). The two functions see
    // only their own piece, never the whole line.
    size_t open = line.find('`', at);
    if (open == std::string::npos) {
      out += plain(line.substr(at));
      break;
    }
    size_t close = line.find('`', open + 1);
    // A backquote without a partner makes the rest of the line literal; at then lies past the end
    // and the loop stops.
    if (close == std::string::npos) close = line.size();
    out += plain(line.substr(at, open - at));
    out += literal(line.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return out;
}

static std::string unquoted(const std::string& line) {
  auto same = [](const std::string& s) { return s; };
  return inline_text(line, same, same);
}

// The shortest form of a keyword topic, as the first line of its text.
static std::string shortest_line(const RefTopic& t) {
  // An empty result tells the callers to leave the line out. Otherwise the form is still in
  // backquotes, so the screen, roff and Markdown can each render it their own way.
  KeywordTable table = table_of(t.kind);
  if (table == nullptr) return "";
  int value = keyword_value(table, t.name);
  if (value == 0) return "";
  return "Shortest form: `" + ref_shortest_form(table, value) + "`.";
}

// ---- The screen ----------------------------------------------------------------------------

static void message_lines(std::vector<std::string>& out) {
  for (const RefMessage* m = REF_MESSAGES; m->text != nullptr; ++m) {
    out.push_back(m->text);
    std::string words = std::string(m->cause) + " " + m->remedy;
    // Wrapped into 74 columns under the message.
    std::string line;
    size_t at = 0;
    while (at < words.size()) {
      size_t space = words.find(' ', at);
      if (space == std::string::npos) space = words.size();
      std::string word = words.substr(at, space - at);
      // The 1 is the blank before the word: after 70 columns a word of 3 still fits (74), while
      // one of 4 starts a new line. A word longer than 74 is not split, and the test for an empty
      // line keeps it from pushing out an empty one first.
      if (!line.empty() && line.size() + 1 + word.size() > 74) {
        out.push_back("    " + line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      at = space + 1;
    }
    if (!line.empty()) out.push_back("    " + line);
  }
}

static void screen_text(std::vector<std::string>& out, const char* text, const Edition& e) {
  // Text after an item is indented as its description until a blank line ends the item.
  bool in_item = false;
  for (const MarkupLine& l : parse(text, &e)) {
    switch (l.kind) {
      case LineKind::BLANK:
        in_item = false;
        out.push_back("");
        break;
      case LineKind::TEXT: out.push_back((in_item ? "    " : "") + unquoted(l.text)); break;
      // Puts back the two blanks that parse() took off as the marker.
      case LineKind::VERBATIM: out.push_back("  " + unquoted(l.text)); break;
      case LineKind::ITEM:
        in_item = true;
        out.push_back(unquoted(l.text));
        break;
      case LineKind::MESSAGES: message_lines(out); break;
    }
  }
}

// Text already wider than the column is kept whole, so in an overview line the brief then moves to
// the right.
static std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The edition's plot parts, "Magnitude|Angle|...".
static std::string plot_parts(const Edition& e) {
  std::string out;
  for (int i = 0; e.plot_parts[i][0] != '\0'; ++i) {
    if (i > 0) out += '|';
    out += e.plot_parts[i];
  }
  return out;
}

// The overview lines of an entry: its short form and what it is. A synopsis may go on in a
// second line; %P in it stands for the edition's plot parts.
static void overview_lines(std::vector<std::string>& out, const RefTopic& t, const Edition& e) {
  std::string synopsis = t.synopsis;
  // The search starts again from the front after each replacement, so it ends only if no plot part
  // contains %P itself.
  for (size_t at = synopsis.find("%P"); at != std::string::npos; at = synopsis.find("%P"))
    synopsis.replace(at, 2, plot_parts(e));
  size_t end = synopsis.find('\n');
  // With 2 blanks, 37 columns of synopsis and 1 blank, the briefs line up from column 41.
  out.push_back("  " + padded(synopsis.substr(0, end), 37) + " " + t.brief);
  while (end != std::string::npos) {
    // Here end is the line end before the piece to print. For "ab\ncd" it is 2 and next is npos,
    // which is passed on as the length, so "cd" runs to the end.
    size_t next = synopsis.find('\n', end + 1);
    out.push_back("  " +
                  synopsis.substr(end + 1, next == std::string::npos ? next : next - end - 1));
    end = next;
  }
}

// "Shortest forms: NEW CL L ..." for the entries of a section that are keywords.
static std::string shortest_forms(const RefTopic* section) {
  std::string forms;
  // A section owns the topics that follow it up to the next section, so the order of REF_TOPICS
  // decides the grouping.
  for (const RefTopic* t = section + 1; t->name != nullptr && t->kind != RefKind::SECTION; ++t) {
    KeywordTable table = table_of(t->kind);
    int value = keyword_value(table, t->name);
    if (value > 0) forms.append(" ").append(ref_shortest_form(table, value));
  }
  return forms.empty() ? "" : std::string("  Shortest forms:").append(forms);
}

// The section's heading, its own short form and those of its entries; nothing when it has none.
static void section_overview(std::vector<std::string>& out, const RefTopic* section,
                             const Edition& e, bool heading = true) {
  std::vector<std::string> lines;
  if (section->synopsis[0] != '\0') overview_lines(lines, *section, e);
  for (const RefTopic* t = section + 1; t->name != nullptr && t->kind != RefKind::SECTION; ++t)
    if (t->synopsis[0] != '\0') overview_lines(lines, *t, e);
  // The lines are gathered before anything is put out, so a section without a synopsis leaves no
  // blank line, heading or list of forms behind.
  if (lines.empty()) return;
  out.push_back("");
  if (heading) out.push_back(section->heading);
  out.insert(out.end(), lines.begin(), lines.end());
  // The shortest forms, wrapped at the last blank that keeps a line within 78 columns.
  std::string forms = shortest_forms(section);
  while (forms.size() > 78) {
    // A blank found at index 78 is dropped and leaves a line of exactly 78 columns. The text gets
    // shorter only while the cut lies beyond the indent added below, so each form must be short
    // enough to fit after that indent.
    size_t cut = forms.rfind(' ', 78);
    out.push_back(forms.substr(0, cut));
    forms = "                 " + forms.substr(cut + 1);
  }
  if (!forms.empty()) out.push_back(forms);
}

std::vector<std::string> ref_overview_lines(const Edition& edition) {
  std::vector<std::string> out;
  screen_text(out, REF_OVERVIEW_HEAD, edition);
  // Only sections are acted on here, since section_overview collects the topics under them; a
  // topic placed before the first section would not appear.
  for (const RefTopic* t = REF_TOPICS; t->name != nullptr; ++t)
    if (t->kind == RefKind::SECTION) section_overview(out, t, edition);
  return out;
}

std::vector<std::string> ref_topic_lines(const RefTopic& topic, const Edition& edition) {
  std::vector<std::string> out;
  out.push_back(topic.heading);
  std::string shortest = shortest_line(topic);
  if (!shortest.empty()) out.push_back(unquoted(shortest));
  out.push_back("");
  screen_text(out, topic.text, edition);
  // The topic's heading is already the first line, so it is not repeated above the section's
  // entries.
  if (topic.kind == RefKind::SECTION) section_overview(out, &topic, edition, false);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// ---- roff ----------------------------------------------------------------------------------

// A backslash is \e; a minus sign (a hyphen at the start of a word) is \-; a line may not
// start with a control character.
static std::string roff_escape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char ch = s[i];
    if (ch == '\\') {
      out += "\\e";
    } else if (ch == '-' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '(' || s[i - 1] == ',' ||
                             s[i - 1] == '-' || (i + 1 < s.size() && s[i + 1] == '-'))) {
      // Both signs of "--help" and the one in "-20" become \-, while the one in "low-pass" stays a
      // plain hyphen.
      out += "\\-";
    } else {
      out += ch;
    }
  }
  return out;
}

static std::string roff_line(const std::string& line) {
  std::string out = inline_text(
      line, roff_escape, [](const std::string& s) { return "\\fB" + roff_escape(s) + "\\fR"; });
  // The zero-width \& keeps roff from reading the line as a request: ".5" becomes "\&.5". The test
  // comes after the markup is rendered, because only the first character put out counts.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out + "\n";
}

static void roff_text(std::string& out, const char* text) {
  // While paragraph is set, further text lines join the running paragraph. While verbatim is set,
  // an .RS and .nf pair is open, and end_verbatim must close it before any other kind of line.
  bool verbatim = false, paragraph = false;
  auto end_verbatim = [&] {
    if (verbatim) out += ".fi\n.RE\n";
    verbatim = false;
  };
  for (const MarkupLine& l : parse(text, nullptr)) {
    if (l.kind != LineKind::VERBATIM) end_verbatim();
    switch (l.kind) {
      case LineKind::BLANK: paragraph = false; break;
      case LineKind::TEXT:
        if (!paragraph) out += ".PP\n";
        paragraph = true;
        out += roff_line(l.text);
        break;
      case LineKind::VERBATIM:
        if (!verbatim) out += paragraph ? ".PP\n.RS 4\n.nf\n" : ".RS 4\n.nf\n";
        verbatim = true;
        paragraph = false;
        out += roff_line(l.text);
        break;
      case LineKind::ITEM:
        // The added backquotes make the whole item literal, so its text should hold none of its
        // own; they would turn bold off and on inside it.
        out += ".TP\n" + roff_line("`" + l.text + "`");
        // The text that follows is the body of the .TP entry; a .PP in front of it would end the
        // entry's indent.
        paragraph = true;
        break;
      case LineKind::MESSAGES:
        for (const RefMessage* m = REF_MESSAGES; m->text != nullptr; ++m) {
          out += ".TP\n" + roff_line(std::string("`") + m->text + "`");
          out += roff_line(m->cause) + roff_line(m->remedy);
        }
        paragraph = false;
        break;
    }
  }
  // Closes a block that runs to the end of the text, so its indent and unfilled mode do not reach
  // the next topic.
  end_verbatim();
}

static std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

std::string ref_roff() {
  std::string out;
  for (const RefTopic* t = REF_TOPICS; t->name != nullptr; ++t) {
    if (t->kind == RefKind::SECTION) {
      out += ".SH " + roff_escape(upper(t->heading)) + "\n";
    } else {
      out += ".SS " + roff_escape(t->heading) + "\n";
      std::string shortest = shortest_line(*t);
      if (!shortest.empty()) out += roff_line(shortest);
    }
    roff_text(out, t->text);
  }
  return out;
}

// ---- Markdown ------------------------------------------------------------------------------

static std::string md_escape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (std::strchr("\\*_[]<>|#", ch) != nullptr) out += '\\';
    out += ch;
  }
  return out;
}

static std::string md_line(const std::string& line) {
  // Literal parts are not escaped, because a backslash inside a Markdown code span is shown as it
  // stands.
  return inline_text(line, md_escape, [](const std::string& s) { return "`" + s + "`"; });
}

static void md_text(std::string& out, const char* text) {
  bool verbatim = false, in_item = false;
  for (const MarkupLine& l : parse(text, nullptr)) {
    if (verbatim && l.kind != LineKind::VERBATIM) {
      out += "```\n";
      verbatim = false;
      // A blank line is wanted after the closing fence; when a BLANK line ended the block, its own
      // case below adds it.
      if (l.kind != LineKind::BLANK) out += "\n";
    }
    switch (l.kind) {
      case LineKind::BLANK:
        in_item = false;
        out += "\n";
        break;
      // The two blanks keep the line inside the list item.
      case LineKind::TEXT: out += (in_item ? "  " : "") + md_line(l.text) + "\n"; break;
      case LineKind::VERBATIM:
        if (!verbatim) out += "```\n";
        verbatim = true;
        // Nothing is escaped inside a fence, where Markdown shows every character as written; the
        // backquotes are removed for the same reason.
        out += unquoted(l.text) + "\n";
        break;
      case LineKind::ITEM:
        in_item = true;
        // The two blanks at the end force a line break, so the description starts below the item.
        out += "- `" + l.text + "`  \n";
        break;
      case LineKind::MESSAGES:
        for (const RefMessage* m = REF_MESSAGES; m->text != nullptr; ++m) {
          out += std::string("- `") + m->text + "`  \n  " + md_line(m->cause) + " " +
                 md_line(m->remedy) + "\n";
        }
        break;
    }
  }
  if (verbatim) out += "```\n";
}

std::string ref_markdown() {
  std::string out =
      "# The ferrolan reference\n\n"
      "<!-- Made from shell/reference_text.cpp by build/ferrolan_reference; edit it there. -->\n\n"
      "Everything typed at the prompt, for both editions (`ferrolan88` has no Delay in Plot). "
      "At the prompt, `Help` shows the same in short and `Help WORD` one topic.\n";
  for (const RefTopic* t = REF_TOPICS; t->name != nullptr; ++t) {
    if (t->kind == RefKind::SECTION) {
      out += "\n## " + md_escape(t->heading) + "\n\n";
    } else {
      out += "\n### `" + std::string(t->heading) + "`\n\n";
      std::string shortest = shortest_line(*t);
      if (!shortest.empty()) out += md_line(shortest) + "\n\n";
    }
    md_text(out, t->text);
  }
  // One blank line between blocks, one line end at the end.
  std::string tidy;
  // The parts above can add line ends freely, as a third one in a row is dropped here: "a\n\n\nb"
  // becomes "a\n\nb". This holds inside fenced blocks too.
  for (char ch : out) {
    if (ch == '\n' && tidy.size() >= 2 && tidy[tidy.size() - 1] == '\n' &&
        tidy[tidy.size() - 2] == '\n')
      continue;
    tidy += ch;
  }
  while (tidy.size() >= 2 && tidy[tidy.size() - 2] == '\n') tidy.pop_back();
  return tidy;
}

// Replaces what stands between the two markers and keeps the markers, so the result can be passed
// through again after the reference changes. When a marker is absent or they are in the wrong
// order, it returns false and leaves *out untouched.
bool ref_man_page_with_reference(const std::string& page, std::string* out) {
  size_t begin = page.find(REF_MAN_BEGIN);
  size_t end = page.find(REF_MAN_END);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return false;
  begin += std::strlen(REF_MAN_BEGIN);
  *out = page.substr(0, begin) +
         ".\\\" Edit shell/reference_text.cpp, then run build/ferrolan_reference .\n" + ref_roff() +
         page.substr(end);
  return true;
}
