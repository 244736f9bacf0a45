// The converter (ConvertPage) on arbitrary pages, with small and odd buffer sizes, pieces on
// worker threads and keys arriving during the conversion: no crash, no read outside the page,
// and the output and change count equal those of a plain byte-by-byte model of the rewriter (so
// every byte outside a rewritten reference reaches the output unchanged and in order), both on
// the program's thread alone and in pieces. A quit confirmed during the conversion leaves in
// BWTEMP.WEB the model's output of the steps up to the last byte consumed.
//
// Input: byte 0 picks the read buffer, write buffer and poll stretch; byte 1 picks the keys
// (none, a stray key, ESC then N, ESC then Y) and the poll they arrive at, and how long a
// reference value may be before it is planned from its digest; the two together pick how the page
// is cut into pieces for the worker threads; the rest is the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "pagemend/converter.h"
#include "pagemend/failures.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "varnolib/screen/shared_screen.h"

#include "pagemend/rewriter_model.h"
#include "scratch_drive.h"

namespace {

// ---- The machine -------------------------------------------------------------------------------

void WriteHost(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::ScratchDrive world("converter", 'C');
  if (size < 3) return 0;
  const uint8_t tuning = data[0];
  const uint8_t keys = data[1];
  const std::string_view page(reinterpret_cast<const char*>(data + 2), size - 2);

  static const size_t kReadSizes[] = {8, 9, 13, 32, 100, 256 * 1024};
  static const size_t kWriteSizes[] = {1, 2, 7, 64, 256 * 1024};
  static const size_t kStretches[] = {1, 3, 17, 16 * 1024};
  pagemend::Tuning.readBuffer = kReadSizes[(tuning & 0x0F) % 6];
  pagemend::Tuning.writeBuffer = kWriteSizes[((tuning >> 4) & 0x07) % 5];
  pagemend::Tuning.bytesPerPoll = kStretches[(tuning >> 6) & 0x03];
  // Pieces on worker threads (or none): pieces of a few bytes, workers starting at their piece or
  // before it, views ending at the piece or beyond it.
  struct Pieces {
    size_t bytes, margin, lookahead;
    int workers;
  };
  static const Pieces kPieces[] = {
      {0, 0, 0, 0}, {7, 3, 5, 2}, {16, 0, 24, 3}, {32, 16, 0, 1}, {64, 64, 64, 4}};
  const Pieces& pieces = kPieces[(tuning ^ (keys * 7u)) % 5];
  pagemend::Tuning.pieceBytes = pieces.bytes;
  pagemend::Tuning.pieceMargin = pieces.margin;
  pagemend::Tuning.pieceLookahead = pieces.lookahead;
  pagemend::Tuning.pieceWorkers = pieces.workers;

  platform::headless::Install();
  varnolib::InitSharedScreen();
  // The key arrives at the poll numbered by the low bits (each empty poll is one clock step).
  const double when =
      platform::headless::kStartTime + (keys & 0x3F) * platform::headless::kPollStep;
  const int keyMode = keys >> 6;
  if (keyMode == 1) platform::headless::TypeKeyAt(when, "x");
  if (keyMode >= 2) {
    platform::headless::TypeKeyAt(when, "\x1b");
    platform::headless::TypeKey(keyMode == 2 ? "N" : "Y");
  }

  const std::string pagePath = world.folder + "/PAGE.HTM";
  const std::string tempPath = world.folder + "/BWTEMP.WEB";
  WriteHost(pagePath, page);
  if (platform::dos::Open(pagemend::kPageFile, "C:\\PAGE.HTM", platform::dos::OpenMode::kInput) !=
          0 ||
      platform::dos::Open(pagemend::kTempFile, "C:\\BWTEMP.WEB",
                          platform::dos::OpenMode::kOutput) != 0) {
    std::abort();
  }
  pagemend::Converter conversion;
  conversion.pageLength = static_cast<int64_t>(page.size());
  // Reference values longer than a few bytes planned from their digest, now and then.
  static const size_t kLongest[] = {1024 * 1024, 3, 17, 1024 * 1024};
  conversion.longestValue = kLongest[(keys >> 4) & 0x03];
  const int status =
      platform::headless::RunProgram([&conversion] { pagemend::ConvertPage(conversion); });
  const int64_t readPos = conversion.readPos;
  platform::dos::CloseAll();
  const std::string output = ReadHost(tempPath);

  const rewriter_model::Result model = rewriter_model::Rewrite(page, status == pagemend::kExitQuit);
  if (status == -1) {
    // Every byte consumed, nothing read past the end (that would end with a read failure).
    if (readPos != conversion.pageLength) std::abort();
    if (output != model.out) std::abort();
    if (conversion.changeCount != model.changes) std::abort();
  } else if (status == pagemend::kExitQuit) {
    if (keyMode != 3) std::abort();
    // The output of the steps up to the last byte consumed, no more and no less.
    const rewriter_model::Step* last = nullptr;
    for (const rewriter_model::Step& step : model.steps) {
      if (step.last == readPos) last = &step;
    }
    if (readPos != 0 && last == nullptr) std::abort();
    if (output != model.out.substr(0, last != nullptr ? last->outLength : 0)) std::abort();
  } else {
    std::abort();  // a read or write failure on a sound disk, or a key wait left unanswered
  }
  return 0;
}
