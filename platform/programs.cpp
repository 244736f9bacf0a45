// The DOS program services on the host: the command interpreter and program replacement.
//
// COPY and RENAME (REN) are the interpreter's own commands here, carried out on the DOS view of
// the files: their file names never reach a host shell, so no name can turn into a command. The
// command line is taken apart the DOS way: blanks and tabs separate, quotes have no meaning.
// Every other command line goes to the host's /bin/sh -c with the terminal handed over.
#include "platform/programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"

namespace platform::programs {
namespace {

constexpr const char* kCopiedOne = "        1 file(s) copied";
constexpr const char* kCopiedNone = "        0 file(s) copied";
constexpr size_t kCopyChunk = 32 * 1024;

bool ShellDisabled() {
  const char* v = std::getenv("VARNO_NO_SHELL");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

void Say(std::string_view line) {
  platform::Print(line);
  platform::NewLine();
}

// A file number the library is not using, counted down from 255.
int FreeNumber(int notThis = 0) {
  for (int n = 255; n >= 1; --n) {
    if (n != notThis && !dos::IsOpen(n)) return n;
  }
  return 0;
}

bool HostIsDirectory(const std::string& dosPath) {
  std::string host;
  if (dos::HostPath(dosPath, host) != 0) return false;
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostBaseName(const std::string& dosPath) {
  std::string host;
  if (dos::HostPath(dosPath, host) != 0) host = dosPath;
  size_t cut = host.find_last_of("/\\:");
  return cut == std::string::npos ? host : host.substr(cut + 1);
}

std::string DriveName(const std::string& dosPath) {
  std::string canonical;
  if (dos::Canonical(dosPath, canonical) == 0 && !canonical.empty()) {
    return std::string(1, canonical[0]);
  }
  return std::string(1, dos::CurrentDrive());
}

std::string OpenMessage(int error, const std::string& name, bool source) {
  switch (error) {
    case 68:
      return "Invalid drive specification";
    case 70:
      return "Access denied";
    case 71:
      return "Not ready reading drive " + DriveName(name);
    case 53:
    case 76:
      if (source) return "File not found - " + name;
      return "Path not found";
    default:
      return source ? "File not found - " + name : "File creation error";
  }
}

// Copies one file; prints what DOS prints. 0 when the file was copied.
int Copy(const std::vector<std::string>& words) {
  std::vector<std::string> names;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w[0] == '/') {
      const std::string sw = Upper(w);
      if (sw == "/A" || sw == "/B" || sw == "/V" || sw == "/Y" || sw == "/-Y") continue;
      Say("Invalid switch - " + w);
      return 1;
    }
    names.push_back(w);
  }
  if (names.empty()) {
    Say("Required parameter missing");
    return 1;
  }
  if (names.size() > 2) {
    Say("Too many parameters - " + names[2]);
    return 1;
  }
  const std::string& source = names[0];
  // No destination: the current directory of the current drive.
  std::string dest = names.size() == 2 ? names[1] : std::string(1, dos::CurrentDrive()) + ":";
  if (source.find_first_of("*?") != std::string::npos || HostIsDirectory(source)) {
    // Only single files are copied here.
    Say("File not found - " + source);
    Say(kCopiedNone);
    return 1;
  }
  const char last = dest.back();
  if (last == '\\' || last == '/' || last == ':' || HostIsDirectory(dest)) {
    if (last != '\\' && last != '/' && last != ':') dest += '\\';
    dest += HostBaseName(source);
  }

  std::string sourceHost;
  std::string destHost;
  const int sourceResolve = dos::HostPath(source, sourceHost);
  if (sourceResolve == 0 && dos::HostPath(dest, destHost) == 0 && sourceHost == destHost) {
    Say("File cannot be copied onto itself");
    Say(kCopiedNone);
    return 1;
  }

  const int in = FreeNumber();
  if (int e = in == 0 ? 67 : dos::Open(in, source, dos::OpenMode::kInput); e != 0) {
    Say(OpenMessage(e, source, true));
    Say(kCopiedNone);
    return 1;
  }
  int64_t size = 0;
  int e = dos::Length(in, size);
  bool readFailed = e != 0;
  const int out = e == 0 ? FreeNumber(in) : 0;
  if (e == 0) {
    e = out == 0 ? 67 : dos::Open(out, dest, dos::OpenMode::kOutput);
    if (e != 0) {
      dos::Close(in);
      Say(OpenMessage(e, dest, false));
      Say(kCopiedNone);
      return 1;
    }
  }
  std::string buffer(kCopyChunk, '\0');
  int64_t done = 0;
  while (e == 0 && done < size) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(size - done, kCopyChunk));
    size_t got = 0;
    e = dos::ReadAt(in, done, buffer.data(), want, got);
    if (e == 0 && got != want) e = 62;
    if (e != 0) {
      readFailed = true;
      break;
    }
    e = dos::WriteAt(out, done, std::string_view(buffer.data(), got));
    done += static_cast<int64_t>(got);
  }
  if (e == 0) e = dos::Flush(out);
  const int closeIn = dos::Close(in);
  const int closeOut = out != 0 ? dos::Close(out) : 0;
  if (e == 0) e = closeOut;
  if (e == 0 && !readFailed) {
    // A failure to close a file only read loses nothing.
    (void)closeIn;
    Say(kCopiedOne);
    return 0;
  }
  if (out != 0) dos::DeleteFile(dest);  // never leave a partial copy behind
  if (readFailed) {
    Say("Data error reading drive " + DriveName(source));
  } else if (e == 61) {
    Say("Insufficient disk space");
  } else {
    Say("Write fault error writing drive " + DriveName(dest));
  }
  Say(kCopiedNone);
  return 1;
}

// Renames one file within its folder; prints what DOS prints. 0 when it was renamed.
int Rename(const std::vector<std::string>& words) {
  if (words.size() < 3) {
    Say("Required parameter missing");
    return 1;
  }
  if (words.size() > 3) {
    Say("Too many parameters - " + words[3]);
    return 1;
  }
  const std::string& newName = words[2];
  if (newName.find_first_of(":\\/") != std::string::npos) {
    Say("Invalid parameter");
    return 1;
  }
  const int e = dos::RenameFile(words[1], newName);
  switch (e) {
    case 0:
      return 0;
    case 68:
      Say("Invalid drive specification");
      break;
    case 70:
    case 75:
      Say("Access denied");
      break;
    case 76:
      Say("Path not found");
      break;
    default:
      Say("Duplicate file name or file not found");
      break;
  }
  return 1;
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

int RunCommandLine(std::string_view commandLine, int* commandStatus) {
  if (commandStatus != nullptr) *commandStatus = 0;
  if (ShellDisabled()) return -1;
  const std::vector<std::string> words = SplitWords(commandLine);
  if (words.empty()) {
    const char* shell = std::getenv("SHELL");
    std::string program = (shell != nullptr && shell[0] != '\0') ? shell : "/bin/sh";
    return RunHost({program}, true, commandStatus);
  }
  const std::string verb = Upper(words[0]);
  if (verb == "COPY" || verb == "RENAME" || verb == "REN") {
    const int status = verb == "COPY" ? Copy(words) : Rename(words);
    if (commandStatus != nullptr) *commandStatus = status;
    return 0;
  }
  return RunHost({"/bin/sh", "-c", std::string(commandLine)}, false, commandStatus);
}

void ReplaceProgram(std::string_view dosPath) {
  std::string host;
  if (dosPath.empty() || dos::HostPath(dosPath, host) != 0) return;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(host.c_str(), X_OK) != 0) {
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
