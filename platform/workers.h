// Worker threads of the stand-in machine: work a program hands over to run beside it.
//
// Every thread the platform starts blocks every signal, so that the terminal's signals (stop,
// continue, resize, interrupt) are always handled by the program's own thread, which holds them
// back while it writes a frame to the terminal.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// How many jobs run at a time: the host's processors less one, at most 3, so 0 on a machine with
// one processor. The setting VARNO_WORKERS (0 to 16) overrides it; 0 means the program does all
// its work on its own thread.
int WorkerCount();

// Queues `job` to run on a worker thread; WorkerCount() run at a time (at least one), taken in the
// order they came. The workers finish every queued job before the program ends.
void StartJob(std::function<void()> job);

// Starts a thread with every signal blocked in it.
std::thread QuietThread(std::function<void()> body);

}  // namespace platform
