// The final "press any key" of a run.
#pragma once

// Waits for one key on standard input. On a terminal the key counts without
// Enter and is not echoed; the terminal's settings are restored afterwards,
// and also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the wait (the process
// then ends by that signal as usual) and before a stop (Ctrl-Z); on SIGCONT
// the wait goes on with the key settings again. On anything else one byte is
// read, and end of input or a closed standard input ends the wait at once.
void wait_for_key_press();
