// The DOS program services on the host: one command line through the command interpreter (its own
// COPY and RENAME in copy_command.cpp and rename_command.cpp, any other line through the host's
// shell), the interactive interpreter, and program replacement.
//
// COPY and RENAME (REN) are the interpreter's own commands here, carried out on the DOS view of
// the files: their file names never reach a host shell, so no name can turn into a command. The
// verb is found the way the DOS interpreter finds it, so that no spelling of COPY or RENAME
// slips through to the shell. The command line is taken apart the DOS way: blanks and control
// characters separate, quotes have no meaning. Every other command line goes to the host's
// /bin/sh -c with the terminal handed over, unless it holds a control character.
#include "platform/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host_calls.h"
#include "platform/interpreter_internal.h"
#include "platform/platform.h"

namespace platform::programs {

using namespace internal;

namespace {

bool ShellDisabled() {
  const char* v = std::getenv("VARNO_NO_SHELL");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

// ---- Taking a command line apart the way the DOS interpreter does ----------------------------

enum class Verb { kOther, kCopy, kRename };

// The interpreter's own command a line names, and where its parameters start. Blanks and a
// leading '@' are skipped; the verb ends at a separator or at one of / + ; , =; a drive before it
// ("C:COPY") or ".EXE" / ".COM" after it still name the interpreter's command.
Verb ReadVerb(std::string_view line, std::string_view& parameters) {
  size_t i = 0;
  while (i < line.size() && IsSeparator(line[i])) ++i;
  if (i < line.size() && line[i] == '@') {
    ++i;
    while (i < line.size() && IsSeparator(line[i])) ++i;
  }
  const size_t start = i;
  while (i < line.size() && !IsSeparator(line[i]) && !IsOneOf(line[i], "/+;,=")) ++i;
  std::string verb = Upper(line.substr(start, i - start));
  if (verb.size() > 2 && verb[1] == ':' && verb[0] >= 'A' && verb[0] <= 'Z') verb.erase(0, 2);
  if (verb.size() > 4 && (verb.ends_with(".EXE") || verb.ends_with(".COM"))) {
    verb.resize(verb.size() - 4);
  }
  // Separators and ; , = between the verb and its parameters are skipped, as DOS does.
  while (i < line.size() && (IsSeparator(line[i]) || IsOneOf(line[i], ";,="))) ++i;
  parameters = line.substr(i);
  if (verb == "COPY") return Verb::kCopy;
  if (verb == "REN" || verb == "RENAME") return Verb::kRename;
  return Verb::kOther;
}

// The host folder of the DOS current directory, "" when it has none.
std::string HostCurrentDirectory() {
  std::string dosDir;
  std::string host;
  if (dos::CurrentDirectory(0, dosDir) != 0) return {};
  if (dos::HostPath(dosDir, host) != 0) return {};
  return host;
}

// The text above the cursor, as the user last saw it, carried over to the handed-over terminal
// so that a banner printed before an interactive interpreter stays in view.
void CarryScreenOver() {
  if (isatty(STDOUT_FILENO) == 0) return;
  const ScreenState& screen = platform::Screen();
  std::string text;
  for (int row = 1; row < screen.cursorRow; ++row) {
    std::string line;
    for (int col = 1; col <= kCols; ++col) {
      const uint8_t ch = screen.at(row, col).ch;
      line += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  if (!text.empty()) (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

// Runs a host program with the terminal handed over. -1 when it could not be started.
int RunHost(const std::vector<std::string>& argv, bool interactive, int* commandStatus) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string dir = HostCurrentDirectory();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  platform::Present();
  Backend& backend = platform::ActiveBackend();
  backend.Suspend();
  if (interactive) CarryScreenOver();
  std::fflush(nullptr);
  // While the command has the terminal, Ctrl-C and Ctrl-\ are meant for it, not for this
  // program, which only waits.
  struct sigaction ignore {};
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::close(report[0]);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
      // Runs in the process's own folder when the DOS one cannot be entered.
    }
    ::execv(args[0], args.data());
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t n = 0;
  int status = 0;
  if (pid > 0) {
    do {
      n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  backend.Resume();
  if (pid < 0) return -1;  // fork failed
  if (n > 0) return -1;    // exec failed
  if (commandStatus != nullptr) {
    if (WIFEXITED(status)) {
      *commandStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      *commandStatus = 128 + WTERMSIG(status);
    } else {
      *commandStatus = 1;
    }
  }
  return 0;
}

}  // namespace

bool IsCopyCommand(std::string_view commandLine) {
  std::string_view parameters;
  return ReadVerb(commandLine, parameters) == Verb::kCopy;
}

int RunCommandLine(std::string_view commandLine, int* commandStatus) {
  if (commandStatus != nullptr) *commandStatus = 0;
  if (ShellDisabled()) return -1;
  std::string_view parameters;
  const Verb verb = ReadVerb(commandLine, parameters);
  if (verb != Verb::kOther) {
    const int status = verb == Verb::kCopy ? Copy(parameters) : Rename(parameters);
    if (commandStatus != nullptr) *commandStatus = status;
    return 0;
  }
  if (commandLine.find_first_not_of(" \t") == std::string_view::npos) {
    const char* shell = std::getenv("SHELL");
    std::string program = (shell != nullptr && shell[0] != '\0') ? shell : "/bin/sh";
    return RunHost({program}, true, commandStatus);
  }
  // A line end would let the shell run a second command; DOS has no such thing in a line.
  if (std::any_of(commandLine.begin(), commandLine.end(), IsControl)) return kRefused;
  return RunHost({"/bin/sh", "-c", std::string(commandLine)}, false, commandStatus);
}

void ReplaceProgram(std::string_view dosPath) {
  std::string host;
  if (dosPath.empty() || dos::HostPath(dosPath, host) != 0) return;
  struct stat st {};
  if (host::Retry(host::Table().stat, host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::access(host.c_str(), X_OK) != 0) {
    return;
  }
  const std::string dir = HostCurrentDirectory();
  char* old = ::getcwd(nullptr, 0);
  platform::Present();
  Backend& backend = platform::ActiveBackend();
  backend.Suspend();
  std::fflush(nullptr);
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    // Starts in the process's own folder when the DOS one cannot be entered.
  }
  char* argv[] = {host.data(), nullptr};
  ::execv(host.c_str(), argv);
  // Still here: the program could not be started.
  if (old != nullptr) {
    if (::chdir(old) != 0) {
      // Nothing more to put back.
    }
    std::free(old);
  }
  backend.Resume();
}

}  // namespace platform::programs
