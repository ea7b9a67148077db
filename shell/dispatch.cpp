// The command table's handlers, in keyword order.
#include "shell/commands.h"

// ORDER COMMANDS: position k - 1 holds the handler of command k of KW_COMMANDS.
const CommandHandler COMMAND_HANDLERS[22] = {
    cmd_new,       // 1 NEW
    cmd_clear,     // 2 CLear
    cmd_list,      // 3 List
    cmd_append,    // 4 Append
    cmd_insert,    // 5 Insert
    cmd_change,    // 6 Change
    cmd_delete,    // 7 DELete
    cmd_print,     // 8 Print
    cmd_quit,      // 9 QUIT
    cmd_rs,        // 10 RS
    cmd_rl,        // 11 RL
    cmd_save,      // 12 SAve
    cmd_title,     // 13 Title
    cmd_directory, // 14 DIRectory
    cmd_anal,      // 15 ANal
    cmd_input,     // 16 INPut
    cmd_gain,      // 17 Gain
    cmd_source,    // 18 SOurce
    cmd_load,      // 19 LOad
    cmd_get,       // 20 GET
    cmd_plot,      // 21 Plot
    cmd_help,      // 22 Help
};
