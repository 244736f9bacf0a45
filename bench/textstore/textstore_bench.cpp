// Cost of the text store and of message-file lookups, at two sizes each so that the growth with
// the size can be read off:
//   Save/<bytes>     saving a text into a fresh text store file (about 7,600 records per MB)
//   Read/<bytes>     reading it back
//   Free/<bytes>     freeing it (saving the empty text over it)
//   Lookup/<MB>      one key lookup in the last section of a generated message file
//
// Files live in a temporary folder mapped as drive T: (VARNO_BENCH_DIR names another folder; the
// message files are kept there for the comparison with grep, see compare_grep.sh).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/textstore/message_files.h"
#include "varnolib/textstore/text_store.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

// A temporary folder mapped as T:, set up once for the whole run.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path dir;
    if (const char* given = std::getenv("VARNO_BENCH_DIR"); given != nullptr && *given != 0) {
      dir = given;
      fs::create_directories(dir);
    } else {
      std::string pattern = (fs::temp_directory_path() / "varno_textstore_bench_XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      dir = pattern;
    }
    platform::headless::Install();
    varnolib::InitSharedScreen();
    dos::MapDrive('T', dir.string());
    varnolib::DataFreeSpace = 1e12;
    varnolib::TextOwner = 1;
    return dir;
  }();
  return folder;
}

std::string Text(int64_t bytes) {
  std::string text(static_cast<size_t>(bytes), ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + (i * 7) % 26);
  return text;
}

void CreateStore(const std::string& path) {
  varnolib::OpenTextFile("CLOSE");
  dos::DeleteFile(path);
  varnolib::StatusWord = path;
  int32_t s = 0;
  varnolib::WriteTextChain(7, s, "", "");
}

int32_t Save(const std::string& path, int32_t start, const std::string& text) {
  varnolib::StatusWord = path;
  varnolib::WriteTextChain(4, start, text, "");
  return start;
}

void BM_Save(benchmark::State& state) {
  Folder();
  const std::string text = Text(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    CreateStore("T:\\SAVE.TXT");
    state.ResumeTiming();
    benchmark::DoNotOptimize(Save("T:\\SAVE.TXT", 0, text));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["records"] = static_cast<double>(varnolib::TextRecCount - 10);
}

void BM_Read(benchmark::State& state) {
  Folder();
  const std::string text = Text(state.range(0));
  CreateStore("T:\\READ.TXT");
  const int32_t start = Save("T:\\READ.TXT", 0, text);
  std::string back;
  for (auto _ : state) {
    varnolib::StatusWord = "T:\\READ.TXT";
    varnolib::ReadTextChain(6, back, start);
    benchmark::DoNotOptimize(back.data());
  }
  if (back != text) state.SkipWithError("text read back differs");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Free(benchmark::State& state) {
  Folder();
  const std::string text = Text(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    CreateStore("T:\\FREE.TXT");
    const int32_t start = Save("T:\\FREE.TXT", 0, text);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Save("T:\\FREE.TXT", start, ""));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A message file of `megabytes` MB: sections of ten keys each, about 1 KB per section.
std::string MessageFile(int64_t megabytes, int64_t& sections) {
  const std::string name = "MSG" + std::to_string(megabytes) + ".MSG";
  const fs::path host = Folder() / name;
  const int64_t size = megabytes * 1000 * 1000;
  sections = 0;
  std::string section;
  for (int k = 0; k < 10; ++k) {
    section += "Key" + std::to_string(k) + "=value number " + std::to_string(k) +
               " of this section, padded with some words to make a long line\r\n";
  }
  sections = size / static_cast<int64_t>(section.size() + 20);
  if (!fs::exists(host) || static_cast<int64_t>(fs::file_size(host)) < size * 9 / 10) {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << "' generated message file\r\n";
    char header[32];
    for (int64_t i = 0; i < sections; ++i) {
      std::snprintf(header, sizeof header, "[Section%07lld]\r\n", static_cast<long long>(i));
      out << header << section;
    }
  }
  return name;
}

void BM_Lookup(benchmark::State& state) {
  Folder();
  int64_t sections = 0;
  const std::string file = MessageFile(state.range(0), sections);
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "section%07lld", static_cast<long long>(sections - 1));
  std::string value;
  for (auto _ : state) {
    std::string section = wanted;
    value.clear();
    varnolib::ReadMessageValue("T:", file, section, "Key7", value);
    benchmark::DoNotOptimize(value.data());
  }
  if (value.find("value number 7") != 0) state.SkipWithError("key not found");
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1000 * 1000);
}

}  // namespace

BENCHMARK(BM_Save)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Free)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
