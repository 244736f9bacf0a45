// The scratch file: a file that only a completed run keeps, deleted when the program ends or a
// signal ends it.
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"
#include "platform/host_calls.h"

namespace platform::dos {

using namespace internal;

namespace {

// Read by the signal handlers: the host path, the file it named when it was set, and whether it
// names a file to delete.
char g_scratch[PATH_MAX + 1];
dev_t g_scratchDevice = 0;
ino_t g_scratchInode = 0;
volatile sig_atomic_t g_scratchSet = 0;

// Deletes the scratch file, but only while its name still names the file this program made: a
// file another program has put under that name meanwhile is that program's. Safe in a signal
// handler.
void UnlinkScratch() {
  struct stat st {};
  if (::lstat(g_scratch, &st) != 0) return;
  if (st.st_dev != g_scratchDevice || st.st_ino != g_scratchInode) return;
  ::unlink(g_scratch);
}
constexpr int kScratchSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_before[std::size(kScratchSignals)];

void OnScratchSignal(int sig) {
  const int savedErrno = errno;
  if (g_scratchSet != 0) {
    g_scratchSet = 0;
    UnlinkScratch();
  }
  // The action the program had before takes the signal once this handler returns (it is held
  // back until then): the terminal is given back and the program ends as it would have.
  for (size_t i = 0; i < std::size(kScratchSignals); ++i) {
    if (kScratchSignals[i] == sig) sigaction(sig, &g_before[i], nullptr);
  }
  raise(sig);
  errno = savedErrno;
}

// Puts the handler in front of each signal's action, unless it is there already or the signal is
// ignored (a program started to ignore a signal keeps ignoring it).
void InstallScratchHandlers() {
  for (size_t i = 0; i < std::size(kScratchSignals); ++i) {
    const int sig = kScratchSignals[i];
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) != 0) continue;
    if (!(now.sa_flags & SA_SIGINFO) &&
        (now.sa_handler == SIG_IGN || now.sa_handler == OnScratchSignal)) {
      continue;
    }
    g_before[i] = now;
    struct sigaction mine {};
    mine.sa_handler = OnScratchSignal;
    sigfillset(&mine.sa_mask);
    sigaction(sig, &mine, nullptr);
  }
}

}  // namespace

int SetScratchFile(std::string_view path) {
  return Guarded([&] {
    Resolved r;
    if (int e = Resolve(path, r, false); e != 0) return e;
    if (r.names.empty()) return kAccessDenied;
    const std::string host = JoinHost(r.parent, r.names.back());
    if (host.size() > PATH_MAX) return kBadFileName;
    g_scratchSet = 0;
    struct stat st {};
    if (host::Retry(host::Table().lstat, host.c_str(), &st) != 0)
      return ErrnoToDos(errno, kFileNotFound);
    std::memcpy(g_scratch, host.c_str(), host.size() + 1);
    g_scratchDevice = st.st_dev;
    g_scratchInode = st.st_ino;
    InstallScratchHandlers();
    g_scratchSet = 1;
    return 0;
  });
}

void KeepScratchFile() {
  g_scratchSet = 0;
}

void RemoveScratchFile() {
  if (g_scratchSet == 0) return;
  g_scratchSet = 0;
  // As UnlinkScratch does, through the table of host calls (that one runs in signal handlers,
  // where only the host's own calls are safe).
  struct stat st {};
  if (host::Retry(host::Table().lstat, static_cast<const char*>(g_scratch), &st) != 0) return;
  if (st.st_dev != g_scratchDevice || st.st_ino != g_scratchInode) return;
  if (host::Retry(host::Table().unlink, static_cast<const char*>(g_scratch)) != 0) return;
  const std::string path = g_scratch;
  const size_t cut = path.rfind('/');
  if (cut != std::string::npos) {
    FolderChanged(cut == 0 ? "/" : path.substr(0, cut), path.substr(cut + 1), false);
  }
}

}  // namespace platform::dos
