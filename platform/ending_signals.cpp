// The signals that end a program by default, taken as SIGTERM (see ending_signals_internal.h).
#include "platform/ending_signals_internal.h"

#include <signal.h>

namespace platform::internal {

namespace {

void OnEndingSignal(int sig) {
  EndAsTerminated(sig);
}

}  // namespace

void EndAsTerminated(int sig) {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  raise(SIGTERM);
  // Held back for now (a frame being written): SIGTERM comes once the program lets it.
  if (sigismember(&mask, SIGTERM)) return;
  signal(sig, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, sig);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  raise(sig);
}

void TakeEndingSignalsAsTerm() {
  for (const int sig : kEndingSignals) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction mine {};
    mine.sa_handler = OnEndingSignal;
    sigemptyset(&mine.sa_mask);
    sigaction(sig, &mine, nullptr);
  }
}

}  // namespace platform::internal
