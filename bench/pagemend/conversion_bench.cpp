// The converter's loop (conversion::RunSteps) over a generated page in memory: the time of
// reading the tags, planning the names and gathering the output, per byte of page. The page is
// made by make_page.py's markup generator when BENCH_PAGE names no file of one's own.
//
//   build/default/bench/pagemend/bench_conversion [--benchmark_repetitions=5]
// The counters give the change count, the output's length and a digest of the output.
// Environment: BENCH_PAGE (a page file; default: a 20 MB page generated into a temporary folder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pagemend/conversion.h"

namespace {

std::string LoadPage() {
  std::string path;
  if (const char* named = std::getenv("BENCH_PAGE"); named != nullptr && *named != '\0') {
    path = named;
  } else {
    char folder[] = "/tmp/conversion-bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return {};
    path = std::string(folder) + "/page.htm";
    const std::string make = "python3 '" BENCH_SOURCE_DIR "/make_page.py' 20 '" + path + "'";
    if (std::system(make.c_str()) != 0) return {};
  }
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& Page() {
  static const std::string page = LoadPage();
  return page;
}

void BM_RunSteps(benchmark::State& state) {
  const std::string& bytes = Page();
  if (bytes.empty()) {
    state.SkipWithError("no page");
    return;
  }
  // The whole page in view and an output buffer it fits in: the loop never reads or writes a file.
  std::vector<char> out;
  pagemend::Converter c;
  for (auto _ : state) {
    c.pageLength = static_cast<int64_t>(bytes.size());
    c.readPos = 0;
    c.changeCount = 0;
    c.page.data = bytes.data();
    c.page.base = 1;
    c.page.len = bytes.size();
    c.page.pending = 1;
    c.writer.Use(out, bytes.size() + 1);
    pagemend::conversion::RunSteps(c, c.pageLength);
    c.page.Emit(c.writer, c.readPos + 1);
    benchmark::DoNotOptimize(c.writer.length());
  }
  const pagemend::page_io::TempWriter& writer = c.writer;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["changes"] = static_cast<double>(c.changeCount);
  // A digest of the output (48 bits, exact in a double), to check that two builds compared give
  // the same output: eight bytes at a time, the last ones padded with zeros.
  uint64_t digest = 14695981039346656037u;
  for (size_t i = 0; i < writer.length(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, out.data() + i, std::min<size_t>(8, writer.length() - i));
    digest = (digest ^ word) * 1099511628211u;
    digest ^= digest >> 29;
  }
  state.counters["digest"] = static_cast<double>(digest >> 16);
  state.counters["length"] = static_cast<double>(writer.length());
}
BENCHMARK(BM_RunSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
