// The reference: every command, element, sweep, response, plot option, number rule and message,
// written once (reference_text.cpp) and shown three ways: Help's screen, the man page, Markdown.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

// What a topic is about: a keyword of one of the tables, or a subject of its own.
enum class RefKind {
  SECTION,  ///< a heading of its own (a man page section); its entries follow it
  COMMAND,  ///< name is a keyword of KW_COMMANDS
  SWEEP,    ///< name is a keyword of KW_SWEEP_TYPES
  ELEMENT,  ///< name is a keyword of KW_ELEMENT_TYPES
  SUBJECT,  ///< an entry of a section that is not a keyword (the table's columns, say)
};

// One topic. The text is in a small line markup:
//   a blank line            ends a paragraph
//   "  text"                a line shown as it stands (examples, small tables)
//   "@ term"                an item: the term, then its description on the lines that follow
//   "%D text"               a line only for an edition whose Plot has Delay
//   `text`                  within a line: literal text, typed or shown as it stands
// Lines are at most 78 columns wide once the backquotes are taken out.
struct RefTopic {
  RefKind kind;
  const char* name;      ///< the word Help takes (its capitals the shortest form), or ""
  const char* heading;   ///< the section title, or the entry's form: "List [Elem|Freq [from [to]]]"
  const char* synopsis;  ///< for Help's overview: the short form (at most 37 columns), or "";
                         ///< more lines may follow, each after a \n; %P is the edition's plot parts
  const char* brief;     ///< for Help's overview: what it is in a few words (at most 39)
  const char* text;      ///< the full text
};

// A message of the program, exactly as it is shown, with its cause and what to do.
struct RefMessage {
  const char* text;
  const char* cause;   ///< what raises it
  const char* remedy;  ///< what to do about it
};

extern const char* const REF_OVERVIEW_HEAD;  // the lines that open Help's overview
extern const RefTopic REF_TOPICS[];          // in the order of the man page, ended by name nullptr
extern const RefMessage REF_MESSAGES[];      // in alphabetical order, ended by text nullptr

// The keyword table of the words Help takes: commands first, then sweeps, elements and the
// subjects of their own, so that a word selects what it selects at the prompt.
KeywordTable ref_topic_table();
// The topic of a value of that table, or nullptr for any other value.
const RefTopic* ref_topic_at(int value);
// The shortest form that selects keyword value in the table (the first match wins).
std::string ref_shortest_form(KeywordTable table, int value);

// The screen lines (at most 80 columns) of Help alone: every command, element, sweep and option
// in short. The plot quantities are those of the edition.
std::vector<std::string> ref_overview_lines(const Edition& edition);
// The screen lines of one topic; a section brings the short forms of its entries.
std::vector<std::string> ref_topic_lines(const RefTopic& topic, const Edition& edition);
// The reference's sections as man page text (roff) for ferrolan(1).
std::string ref_roff();
// The whole reference as a Markdown document.
std::string ref_markdown();
