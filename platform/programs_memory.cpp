// The host's memory figures in the terms of the memory report: far heap, near (data segment)
// space and stack. Each is the host's real free amount; the far and near figures are clamped to
// what the PC's memory model can hold (640 KB of conventional memory for the far heap, a 64 KB
// segment for near data), so they fit the programs' windows and limits as on the PC.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/programs.h"

namespace platform {
namespace {

constexpr int64_t kDosCountMax = 2'147'483'647;
constexpr int64_t kConventional = 655'360;
constexpr int64_t kNearSegment = 65'535;

// A "Name:   123 kB" line of /proc/meminfo or /proc/self/status, in bytes; -1 when absent.
int64_t ProcKb(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
        line[name.size()] == ':') {
      std::istringstream fields(line.substr(name.size() + 1));
      int64_t kb = -1;
      if (fields >> kb) return kb * 1024;
    }
  }
  return -1;
}

int64_t AvailableMemory() {
  int64_t avail = ProcKb("/proc/meminfo", "MemAvailable");
  if (avail < 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    avail = (pages > 0 && size > 0) ? static_cast<int64_t>(pages) * size : 0;
  }
  // What the process's own limits still allow.
  struct rlimit lim {};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    const int64_t used = std::max<int64_t>(ProcKb("/proc/self/status", "VmSize"), 0);
    avail = std::min<int64_t>(avail, static_cast<int64_t>(lim.rlim_cur) - used);
  }
  if (getrlimit(RLIMIT_DATA, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    const int64_t used = std::max<int64_t>(ProcKb("/proc/self/status", "VmData"), 0);
    avail = std::min<int64_t>(avail, static_cast<int64_t>(lim.rlim_cur) - used);
  }
  return std::clamp<int64_t>(avail, 0, kDosCountMax);
}

// The start of the main thread's stack (field 28 of /proc/self/stat); 0 when unknown.
uintptr_t StackStart() {
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return 0;
  std::istringstream fields(all.substr(close + 2));
  std::string field;
  // Fields after the name start with field 3 (state); startstack is field 28.
  for (int i = 3; i <= 28; ++i) {
    if (!(fields >> field)) return 0;
  }
  try {
    return static_cast<uintptr_t>(std::stoull(field));
  } catch (...) {
    return 0;
  }
}

}  // namespace

MemoryFigures HostMemoryFigures() {
  MemoryFigures m;
  const int64_t available = AvailableMemory();
  m.farFree = std::min(available, kConventional);
  m.nearFree = std::min(available, kNearSegment);

  int64_t limit = available;
  struct rlimit lim {};
  if (getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    limit = static_cast<int64_t>(std::min<rlim_t>(lim.rlim_cur, kDosCountMax));
  }
  const uintptr_t start = StackStart();
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  int64_t used = 0;
  if (start != 0 && here < start) used = static_cast<int64_t>(start - here);
  if (used > limit) used = 0;  // not on the main stack: nothing known about its use
  m.stackFree = std::clamp<int64_t>(limit - used, 0, kDosCountMax);
  return m;
}

}  // namespace platform
