// The terminal backend on a pseudo-terminal: the Alt mode it sets is given back on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace platform {
namespace {

constexpr std::string_view kSaveAndSet = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kRestore = "\x1b[?1036r";

enum class WayOut { kEnd, kSigterm, kCommandRun, kCtrlZ };

struct PtyRun {
  std::string output;  // what the terminal received
  int status = 0;      // as waitpid gives it
};

// Runs the terminal backend in a child process on a pseudo-terminal, draws a screen, leaves it
// the given way, and collects what the terminal received.
PtyRun RunOnPty(WayOut way) {
  PtyRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return run;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(slave, TIOCSWINSZ, &ws);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    setenv("TERM", "xterm-256color", 1);
    InstallBackend(MakeTerminalBackend());
    Print("HELLO");
    Present();
    switch (way) {
      case WayOut::kEnd:
        break;
      case WayOut::kSigterm:
        raise(SIGTERM);
        _exit(99);
      case WayOut::kCommandRun:
        ActiveBackend().Suspend();
        ActiveBackend().Resume();
        break;
      case WayOut::kCtrlZ:
        raise(SIGTSTP);  // the parent continues the child if it stopped
        break;
    }
    Print(" AGAIN");
    Present();
    EndProgram(0);
  }
  close(slave);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        run.output.append(buf, static_cast<size_t>(n));
        continue;
      }
    }
    // Quiet, or the child's end of the terminal is closed (EIO): has it stopped or ended?
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r == pid && WIFSTOPPED(status)) {
      kill(pid, SIGCONT);
    } else if (r == pid) {
      run.status = status;
      break;
    }
  }
  for (;;) {  // what is left after the end
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    run.output.append(buf, static_cast<size_t>(n));
  }
  close(master);
  return run;
}

// The Alt mode's sets (S) and restores (R) in the order the terminal received them.
std::string ModeChanges(const std::string& output) {
  std::string changes;
  for (size_t i = 0; i < output.size(); ++i) {
    if (output.compare(i, kSaveAndSet.size(), kSaveAndSet) == 0) changes += 'S';
    if (output.compare(i, kRestore.size(), kRestore) == 0) changes += 'R';
  }
  return changes;
}

TEST(TerminalModes, AltModeIsSetWhileRunningAndRestoredOnEveryWayOut) {
  const struct {
    const char* what;
    WayOut way;
    std::string changes;
  } cases[] = {
      {"end", WayOut::kEnd, "SR"},
      {"SIGTERM", WayOut::kSigterm, "SR"},
      {"a command run in between", WayOut::kCommandRun, "SRSR"},
      {"Ctrl-Z, then continued", WayOut::kCtrlZ, "SRSR"},
  };
  for (const auto& c : cases) {
    const PtyRun run = RunOnPty(c.way);
    EXPECT_EQ(ModeChanges(run.output), c.changes) << c.what;
    // The mode is given back after the normal screen is, the last thing but the line modes.
    const size_t restore = run.output.rfind(kRestore);
    const size_t normal = run.output.rfind("\x1b[?1049l");
    EXPECT_TRUE(restore != std::string::npos && normal != std::string::npos && normal < restore)
        << c.what;
    if (c.way == WayOut::kSigterm) {
      EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << c.what;
    } else {
      EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.what;
      EXPECT_NE(run.output.find("AGAIN"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace platform
