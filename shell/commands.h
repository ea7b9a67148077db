// The command handlers. Each begins after its command word has been read and reads the rest of
// the line itself; a failure is reported once through show_error and the command stops.
#pragma once

#include "console/keywords.h"
#include "shell/shell.h"

using CommandHandler = void (*)(Shell& s);

// A command word and the handler that runs it.
struct Command {
  const char* keyword;     ///< its capitals are the shortest abbreviation
  CommandHandler handler;  ///< nullptr only in the entry that ends the table
};

// ORDER COMMANDS: every command from NEW (1) on, a command's number being its position; ended by
// {"", nullptr}. COMMAND_COUNT is the one place that knows how many there are.
extern const Command COMMANDS[];
// How many commands COMMANDS holds.
extern const int COMMAND_COUNT;
// The command words of COMMANDS in its order, as a keyword table for next_token.
extern const KeywordTable KW_COMMANDS;
// Runs the handler of command number (1..COMMAND_COUNT); false when there is no such command.
bool run_command(Shell& s, int number);

void cmd_new(Shell& s);        // 1 NEW
void cmd_clear(Shell& s);      // 2 CLear
void cmd_list(Shell& s);       // 3 List
void cmd_append(Shell& s);     // 4 Append
void cmd_insert(Shell& s);     // 5 Insert
void cmd_change(Shell& s);     // 6 Change
void cmd_delete(Shell& s);     // 7 DELete
void cmd_print(Shell& s);      // 8 Print
void cmd_quit(Shell& s);       // 9 QUIT
void cmd_rs(Shell& s);         // 10 RS
void cmd_rl(Shell& s);         // 11 RL
void cmd_save(Shell& s);       // 12 SAve
void cmd_title(Shell& s);      // 13 Title
void cmd_directory(Shell& s);  // 14 DIRectory
void cmd_anal(Shell& s);       // 15 ANal
void cmd_input(Shell& s);      // 16 INPut
void cmd_gain(Shell& s);       // 17 Gain
void cmd_source(Shell& s);     // 18 SOurce
void cmd_load(Shell& s);       // 19 LOad
void cmd_get(Shell& s);        // 20 GET
void cmd_plot(Shell& s);       // 21 Plot
void cmd_tune(Shell& s);       // 22 TUne: one element's values at the keyboard, the graph live
void cmd_help(Shell& s);       // 23 Help

// A number typed at the prompt: evaluated and shown in the message area.
void show_prompt_number(Shell& s);
