// A signal sent to the process while the main thread holds the fatal signals off, taken by a
// thread a library started (one that does not block them), still waits for the main thread.
#include "platform/fatal_signals.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t takenOnMain = 0;
volatile sig_atomic_t takenElsewhere = 0;
pthread_t mainThreadForTest;

void onSignal(int number) {
  if (handOnToMainThread(number)) {
    takenElsewhere = 1;
    return;
  }
  if (pthread_equal(pthread_self(), mainThreadForTest)) takenOnMain = 1;
}

void* sendFromUnblockedThread(void*) {
  sigset_t fatal = fatalSignalSet();
  pthread_sigmask(SIG_UNBLOCK, &fatal, nullptr);
  // The only thread that takes it now: the kernel gives it to this one.
  kill(getpid(), SIGUSR1);
  return nullptr;
}

TEST(FatalSignals, OneLandingOnAnotherThreadWaitsForTheMainThreadsHold) {
  pid_t child = fork();
  if (child == 0) {
    startSignalPolicy();
    mainThreadForTest = pthread_self();
    std::signal(SIGUSR1, onSignal);
    SignalHold hold = holdFatalSignals();
    pthread_t thread;
    if (pthread_create(&thread, nullptr, sendFromUnblockedThread, nullptr) != 0) _exit(10);
    pthread_join(thread, nullptr);
    if (!takenElsewhere) _exit(11);
    if (takenOnMain) _exit(12); // not while held
    releaseFatalSignals(hold);
    _exit(takenOnMain ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
