// The signals whose default action ends a program without a word (SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSYS, and SIGXFSZ sent by another process): a program of
// the line takes each of them as SIGTERM, so that it ends the way SIGTERM ends it (the terminal
// given back, the scratch file removed, the status of SIGTERM). Internal to platform/.
#pragma once

#include <array>
#include <csignal>

namespace platform::internal {

inline constexpr std::array<int, 8> kEndingSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                                      SIGPROF, SIGXCPU, SIGPWR,  SIGSYS};

// Puts a handler on each of kEndingSignals whose action is still the default one (a signal the
// program ignores or handles itself stays as it is).
void TakeEndingSignalsAsTerm();

// What that handler does, for a handler of another signal too: raises SIGTERM; should SIGTERM
// come back (ignored, or handled without ending the program), `sig` takes its own default action.
// Safe in a signal handler.
void EndAsTerminated(int sig);

}  // namespace platform::internal
