// pagemend itself, run as a program under the host's resource limits: a file size limit below the
// converted page, and address space limits from barely enough to start up to plenty (threads
// that cannot be started, buffers that cannot be had). Whatever the limit, the program ends with
// a status of its own: converted with the page in place, or a failure status with the page as it
// was. Never a signal, never an abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "machine.h"
#include "pagemend/site/table.h"

extern char** environ;

namespace {

using hardening::TempDrive;

using hardening::kSanitized;

using Page = hardening::PhotoPage;

struct Ended {
  bool exited = false;  // by exit, not by a signal
  int status = -1;      // exit status, or the signal's number
  std::string output;
};

// Runs pagemend with `arguments` in the folder `web` of `disk` with the keys Y (begin) and N
// (keep OLDWEB.HTM), under the limits given, with VARNO_WORKERS set to `workers` ("" leaves the
// setting out).
Ended RunPagemendWith(const TempDrive& disk, const std::vector<std::pair<int, rlim_t>>& limits,
                      const std::string& workers, std::vector<std::string> arguments) {
  const std::string program = std::string(VARNO_BINARY_DIR) + "/pagemend/pagemend";
  const std::string folder = disk.Host("web");
  const std::string outPath = disk.Host("out.txt");
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "VARNO_", 6) != 0) env.emplace_back(*e);
  }
  if (!workers.empty()) env.push_back("VARNO_WORKERS=" + workers);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int keys[2];
  if (pipe(keys) != 0) return {};
  if (write(keys[1], "YN", 2) != 2) return {};
  close(keys[1]);
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [resource, value] : limits) {
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(120);
    }
    if (chdir(folder.c_str()) != 0) _exit(121);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(keys[0], 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(122);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(keys[0]);
  Ended ended;
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return ended;
  ended.exited = WIFEXITED(raw);
  ended.status = ended.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
  ended.output = disk.Read("out.txt");
  return ended;
}

// The same on page.htm, with the option given before the page ("" for none).
Ended RunPagemend(const TempDrive& disk, const std::vector<std::pair<int, rlim_t>>& limits,
                  const std::string& workers, const std::string& option = "") {
  std::vector<std::string> arguments;
  if (!option.empty()) arguments.push_back(option);
  arguments.push_back("page.htm");
  return RunPagemendWith(disk, limits, workers, arguments);
}

class LimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access((std::string(VARNO_BINARY_DIR) + "/pagemend/pagemend").c_str(), X_OK) != 0) {
      GTEST_SKIP() << "pagemend is not built";
    }
  }
};

// The converted page would be larger than the file size limit: the write fails as on a full
// disk, the program says so and ends with the write failure status. Under the smaller limit even
// the screens it prints (standard output is a file here) cannot all be written.
TEST_F(LimitsTest, FileSizeLimitIsAFullDisk) {
  // A large page in pieces, and a small one whose output leaves in one buffer at the end (written
  // in the background, so that its error comes back only after the conversion).
  for (const auto& [lines, limit] :
       {std::pair<int, rlim_t>{40'000, 64 * 1024}, {40'000, 2 * 1024}, {300, 4 * 1024}}) {
    const Page page(lines);
    for (const std::string workers : {"", "0"}) {
      SCOPED_TRACE("VARNO_WORKERS=" + workers + " limit " + std::to_string(limit) + ", " +
                   std::to_string(lines) + " lines");
      TempDrive disk('C');
      disk.Write("web/page.htm", page.original);
      const Ended ended = RunPagemend(disk, {{RLIMIT_FSIZE, limit}}, workers);
      ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
      EXPECT_EQ(ended.status, 8);
      if (limit > ended.output.size()) {
        EXPECT_NE(ended.output.find("disk full"), std::string::npos) << ended.output;
      }
      EXPECT_EQ(disk.Read("web/page.htm"), page.original);
      EXPECT_FALSE(disk.Exists("web/OLDWEB.HTM"));
    }
  }
}

// From an address space just above what starting up takes to one with room for everything, on
// worker threads and without: threads and buffers that cannot be had change the way the page is
// converted or end the run with a failure status, never anything else.
TEST_F(LimitsTest, AddressSpaceLimitsEndInAStatusOfTheProgramsOwn) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than any limit here";
  // A page of many references from an address space just above start-up to plenty, and a page
  // of text finely where the conversion's output buffers begin to fit.
  const std::vector<std::pair<Page, std::vector<rlim_t>>> runs = {
      {Page(40'000), {12, 28, 44, 60, 76, 92, 108, 124}},
      {Page(40'000, 400), {14, 15, 16, 17, 18, 19, 20}}};
  for (const std::string workers : {"", "1", "0"}) {
    int converted = 0;
    for (const auto& [page, sizes] : runs) {
      for (const rlim_t megabytes : sizes) {
        SCOPED_TRACE("VARNO_WORKERS=" + workers + " address space " + std::to_string(megabytes) +
                     " MB, " + std::to_string(page.original.size()) + " bytes");
        TempDrive disk('C');
        disk.Write("web/page.htm", page.original);
        const Ended ended = RunPagemend(disk, {{RLIMIT_AS, megabytes << 20}}, workers);
        ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status << "\n" << ended.output;
        if (ended.status == 0) {
          ++converted;
          EXPECT_EQ(disk.Read("web/page.htm"), page.converted);
          EXPECT_EQ(disk.Read("web/OLDWEB.HTM"), page.original);
        } else {
          EXPECT_GE(ended.status, 6) << ended.output;
          EXPECT_LE(ended.status, 10) << ended.output;
          EXPECT_NE(ended.output.find(" ERROR: Cannot "), std::string::npos) << ended.output;
          EXPECT_EQ(disk.Read("web/page.htm"), page.original);
          EXPECT_FALSE(disk.Exists("web/OLDWEB.HTM"));
        }
      }
    }
    EXPECT_GT(converted, 0) << "VARNO_WORKERS=" << workers;
  }
}

// --plan reads the page through the converter's window: where the host refuses the memory for
// the plan itself, the run ends with the read failure, never an abort.
TEST_F(LimitsTest, AddressSpaceLimitsEndThePlanInAStatusOfItsOwn) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than any limit here";
  // 8 MB of text with a few references (a plan of many references takes long to resolve).
  std::string text;
  for (int i = 0; i < 160'000; ++i) {
    text += i % 4000 == 0 ? "<p><IMG SRC=\"pictures/Photograph.JPEG\"></p>\r\n"
                          : "<p>a line of the page's text, nothing else</p>\r\n";
  }
  int listed = 0;
  for (rlim_t megabytes : {12, 16, 20, 60}) {
    SCOPED_TRACE("address space " + std::to_string(megabytes) + " MB");
    TempDrive disk('C');
    disk.Write("web/page.htm", text);
    const Ended ended = RunPagemend(disk, {{RLIMIT_AS, megabytes << 20}}, "", "--plan");
    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status << "\n" << ended.output;
    if (ended.status == 0) {
      ++listed;
      EXPECT_NE(ended.output.find("Photogra.JPG"), std::string::npos);
    } else {
      EXPECT_EQ(ended.status, 7) << ended.output;
      EXPECT_NE(ended.output.find("cannot read the page (out of memory)"), std::string::npos)
          << ended.output;
    }
    EXPECT_EQ(disk.Read("web/page.htm"), text);
  }
  EXPECT_GT(listed, 0);
}

// A tag that outgrows the read window (a quote that never closes, a reference value of tens of
// megabytes) is read with the window sliding along it: a page far larger than the address space
// allowed is converted, and planned, all the same.
TEST_F(LimitsTest, TagsLongerThanMemoryAllowsAreConvertedInFlatMemory) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than any limit here";
  constexpr size_t kLong = 48u << 20;
  const std::string tail = "\"><IMG SRC=\"pictures/Photograph.JPEG\">";
  const std::string unclosed = "<IMG ALT='" + std::string(kLong, 'x') + tail;
  const std::string longValue = "<IMG SRC=\"" + std::string(kLong, 'y') + ".gif" + tail;
  const std::string unclosedConverted = unclosed;  // the tag runs to the page's end
  const std::string longValueConverted = "<IMG SRC=\"yyyyyyyy.gif\"><IMG SRC=\"Photogra.JPG\">";
  for (const auto& [page, converted] :
       {std::pair{&unclosed, &unclosedConverted}, std::pair{&longValue, &longValueConverted}}) {
    for (const std::string workers : {"", "0"}) {
      SCOPED_TRACE("VARNO_WORKERS=" + workers + ", page " + page->substr(0, 12));
      TempDrive disk('C');
      disk.Write("web/page.htm", *page);
      const Ended ended = RunPagemend(disk, {{RLIMIT_AS, rlim_t{40} << 20}}, workers);
      ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
      EXPECT_EQ(ended.status, 0) << ended.output.substr(ended.output.size() - 2000);
      EXPECT_TRUE(disk.Read("web/page.htm") == *converted);
      EXPECT_TRUE(disk.Read("web/OLDWEB.HTM") == *page);
    }
  }
  // The plan reads the never-closed quote through the window too.
  TempDrive disk('C');
  const std::string open =
      "<P TITLE=\"" + std::string(kLong, 'x') + "<IMG SRC=\"a/LongPicture.gif\">";
  disk.Write("web/page.htm", open);
  const Ended ended = RunPagemend(disk, {{RLIMIT_AS, rlim_t{40} << 20}}, "", "--plan");
  ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
  EXPECT_EQ(ended.status, 0) << ended.output;
  EXPECT_EQ(ended.output, "tag\tattribute\treference\tnew name\tcounted\tfile\n");
}

// A site page many times larger than the address space converts: it is read through the
// converter's window and written through its buffer, its style blocks and SRCSET values among
// the references renamed, and its digest in the manifest is that of the whole output.
TEST_F(LimitsTest, ASitePageLargerThanMemoryAllowsIsConvertedInFlatMemory) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs more address space than any limit here";
  const std::string line =
      "<p><img srcset=\"pictures/LongPictureOne.gif 2x\" src=pictures/LongPictureOne.gif>"
      "<a href='other.html#x'>x</a><style>b{background:url(pictures/LongPictureOne.gif)}</style>\n";
  const std::string converted =
      "<p><img srcset=\"LONGPICT.GIF 2x\" src=LONGPICT.GIF><a href='OTHER.HTM#x'>x</a>"
      "<style>b{background:url(LONGPICT.GIF)}</style>\n";
  constexpr size_t kLines = 400'000;  // 68 MB
  std::string page, expected;
  page.reserve(line.size() * kLines);
  expected.reserve(converted.size() * kLines);
  for (size_t i = 0; i < kLines; ++i) {
    page += line;
    expected += converted;
  }
  // On the program's thread: a worker thread whose allocator cannot reserve its own arena under
  // the limit asks the host again at every allocation, which makes the run slow, not larger.
  {
    TempDrive disk('C');
    disk.Write("web/site/big.html", page);
    disk.Write("web/site/other.html", "<p>x");
    disk.Write("web/site/pictures/LongPictureOne.gif", "GIF");
    const Ended ended =
        RunPagemendWith(disk, {{RLIMIT_AS, rlim_t{40} << 20}}, "0", {"--site", "site", "out"});
    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.status;
    ASSERT_EQ(ended.status, 0) << ended.output;
    EXPECT_TRUE(disk.Read("web/out/BIG.HTM") == expected);
    EXPECT_NE(disk.Read("web/out/PAGEMEND.LST")
                  .find(pagemend::site::DigestText(pagemend::site::Digest(expected))),
              std::string::npos);
  }
}

}  // namespace
