// The signals that end the program, and holding them off while something must end whole.
#pragma once

#include <csignal>

// Every signal that can be caught and whose default ends the process, save SIGPIPE and SIGXFSZ,
// which the program ignores so that a failed write is an error and not a death.
sigset_t fatalSignalSet();

// Program start, in main before any thread exists: ignores SIGPIPE and SIGXFSZ and notes this
// thread as the one that takes the fatal signals.
void startSignalPolicy();
// For a handler: a signal meant for the whole process that landed on a thread a library
// started is sent on to the main thread, where a save can hold it off; true when it was. A
// fault (SEGV, BUS, FPE, ILL, TRAP, SYS) or an abort belongs to the thread it hit and stays.
bool handOnToMainThread(int number);

// The calling thread's mask as it was before a hold.
struct SignalHold {
  sigset_t previous;
};

// Blocks the fatal signals in the calling thread; a signal that comes meanwhile waits. Threads
// started during a hold inherit it for good.
SignalHold holdFatalSignals();
// Puts the mask back: a signal that came during the hold is taken now.
void releaseFatalSignals(const SignalHold& hold);
