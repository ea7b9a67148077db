// Line input: tokens with one character of look-ahead, numbers with multiplier letters and
// small expressions, text fields. The readers never print; they return token statuses.
#pragma once

#include <string>

#include "console/console.h"

// The next token of the line: a keyword value from the table, TOK_BAD, TOK_INT or TOK_REAL
// (value pending in token_value), TOK_EMPTY (a comma), TOK_EOL. End of input throws EndOfInput.
int next_token(Console& c, KeywordTable table);
// TOK_REAL with *out set when a number in [low, high] follows or is pending; TOK_BAD for one out
// of range (or not a number); other statuses unchanged.
int read_real(Console& c, double* out, double low, double high);
// TOK_INT with *out set when an integer in [low, high] follows or is pending; TOK_BAD for a real
// or an integer out of range; other statuses unchanged.
int read_int(Console& c, int* out, int low, int high);
// The rest of the line, at most size - 1 characters: TOK_EOL, TOK_EMPTY (nothing left) or
// TOK_BAD (too long; *out keeps the first size - 1).
int read_rest_of_line(Console& c, std::string* out, int size);
// The next word, at most size - 1 characters: TOK_WORD, TOK_EMPTY, TOK_EOL or TOK_BAD.
int read_word(Console& c, std::string* out, int size);

// A key for a wait (a finished graph page waiting for Return, a live page's keys): the next
// byte as typed, apart from the line being read, within wait_ms milliseconds where the host
// keeps a limit (negative: however long it takes); HOST_NO_KEY when none came within it,
// HOST_BREAK for a Ctrl-Break and HOST_EOF at the end of input. A CR comes back as 10; when it
// is the CR of a CR LF line end, the LF that follows belongs to the same key, and whoever reads
// next (input_char, or the next wait) drops it if it comes next. A key is no part of a line:
// an unterminated last line is the one before the wait.
int read_key(Console& c, int wait_ms = -1);
// The next raw input byte (10 ends a line). A Ctrl-Break while waiting is acted on by the
// phase (console/services.h); the end of input throws EndOfInput, after a final line end is
// supplied for an unterminated last line.
int input_char(Console& c);
