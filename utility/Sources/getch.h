// Non-blocking test for a key typed on the terminal.
#pragma once

// 1 when a character waits on the standard input (it is left there: the next
// getchar returns it), 0 otherwise, without waiting. On a terminal the input
// is switched to non-canonical, no-echo mode for the time of one read, and
// restored afterwards, also when the program ends on a signal meanwhile; other
// inputs (pipes, files, /dev/null) are read without touching terminal modes.
// Called from one thread at a time.
int kbhit();

// Discards what was typed on the terminal and not read yet: characters
// waiting in the terminal (a line not yet ended included) and in the standard
// input's buffer. Does nothing when the input is not a terminal (the content
// of a pipe or file is not typed) or when the program runs in the background
// of its terminal. Called from one thread at a time, like kbhit.
void DropTypedKeys();
