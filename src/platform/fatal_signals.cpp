// The fatal signal set, the hold that defers it, and the thread that takes it.
#include "platform/fatal_signals.h"

#include <pthread.h>

namespace {

constexpr int FixedFatalSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Signals about the thread they hit, not sent to the process as a whole.
constexpr int ThreadSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

pthread_t mainThread;
bool mainThreadKnown = false;

} // namespace

sigset_t fatalSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : FixedFatalSignals)
    sigaddset(&set, number);
  // Real-time signals end the process by default too; the C library keeps the first few.
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
    sigaddset(&set, number);
  return set;
}

void startSignalPolicy() {
  // A write past a file-size limit or into a closed pipe then fails as an error, not a death.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  mainThread = pthread_self();
  mainThreadKnown = true;
}

bool handOnToMainThread(int number) {
  if (!mainThreadKnown || pthread_equal(pthread_self(), mainThread)) return false;
  for (int own : ThreadSignals)
    if (number == own) return false;
  pthread_kill(mainThread, number);
  return true;
}

SignalHold holdFatalSignals() {
  SignalHold hold{};
  sigset_t set = fatalSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, &hold.previous);
  return hold;
}

void releaseFatalSignals(const SignalHold& hold) {
  pthread_sigmask(SIG_SETMASK, &hold.previous, nullptr);
}
