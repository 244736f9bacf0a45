// Fault injection for tests: the n-th operation of a kind made to fail with a DOS error number.
#include <array>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos {
namespace {

struct Fault {
  FaultOp op;
  long at;  // fires when the count of op reaches this
  int error;
};

constexpr size_t kFaultOps = static_cast<size_t>(FaultOp::kThread) + 1;

struct FaultState {
  std::mutex mutex;  // threads are started (and counted) on any thread
  std::array<long, kFaultOps> counts{};
  std::vector<Fault> armed;
};

FaultState& Faults() {
  static FaultState state;
  return state;
}

}  // namespace

namespace internal {

int CountOp(FaultOp op) {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  long n = ++f.counts[static_cast<size_t>(op)];
  for (auto it = f.armed.begin(); it != f.armed.end(); ++it) {
    if (it->op == op && it->at == n) {
      int error = it->error;
      f.armed.erase(it);
      return error;
    }
  }
  return 0;
}

}  // namespace internal

void InjectFault(FaultOp op, long n, int error) {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  // Counting starts afresh; faults armed earlier keep their place in the sequence.
  for (auto& armed : f.armed) armed.at -= f.counts[static_cast<size_t>(armed.op)];
  f.counts.fill(0);
  try {
    if (n >= 1 && error != 0) f.armed.push_back(Fault{op, n, error});
  } catch (const std::bad_alloc&) {
  }
}

void ClearFaults() {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.armed.clear();
  f.counts.fill(0);
}

long OperationCount(FaultOp op) {
  FaultState& f = Faults();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.counts[static_cast<size_t>(op)];
}

}  // namespace platform::dos
