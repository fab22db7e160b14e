// Non-blocking test for a key typed on the terminal.
#pragma once

// 1 when a character waits on the standard input (it is left there: the next
// getchar returns it), 0 otherwise, without waiting. On a terminal the input
// is switched to non-canonical, no-echo mode for the time of one read, and
// restored afterwards, also when the program ends on a signal meanwhile; other
// inputs (pipes, files, /dev/null) are read without touching terminal modes.
// Called from one thread at a time.
int kbhit();
