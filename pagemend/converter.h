// The reference rewriter: copies the saved page into "BWTEMP.WEB" and gives the references of
// its tags (SRC, LOWSRC, HREF and BACKGROUND values, found by the tag reader: tag_reader.h) the
// short local 8.3 names of the name plan (reference_rules.h). Every other byte reaches the new
// page unchanged and in order.
//
// The run flow opens the page as file kPageFile and "BWTEMP.WEB" as file kTempFile, draws the
// progress screen, sets the values below and calls ConvertPage once.
//
// Widths: PageLength, ReadPos and ChangeCount are 64-bit so that pages over 2 GB and more than
// 32,767 changes are counted correctly; the screen rows and columns are 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pagemend/reference_rules.h"

namespace pagemend {

// DOS file numbers of the two open files.
inline constexpr int kPageFile = 1;
inline constexpr int kTempFile = 2;

// The size of the page in bytes; the position (from 1) of the last page byte consumed, 0 at the
// start; the references whose name was changed. Each thread has its own: pieces of a large page
// are converted on worker threads too, and those of the program's thread are the ones the run
// flow sets and reads.
extern constinit thread_local int64_t PageLength;
extern constinit thread_local int64_t ReadPos;
extern constinit thread_local int64_t ChangeCount;
extern int16_t PositionRow, PositionColumn;  // where ReadPos is shown (row 12, column 34)
extern int16_t ChangesRow, ChangesColumn;    // where ChangeCount is shown (row 14, column 20)

// Copies every byte of the page into the output, rewriting references on the way, and shows
// the progress numbers: the read position (the last byte consumed) and, after every reference
// that got a new name, the change count. Polls for ESC and asks the quit question; a confirmed quit
// ends the program through EndConverter. Returns with both files open and every byte handed to the
// output file. A read or write failure ends the program with its message and status.
void ConvertPage();

// Clears the screen, sets grey on black, writes out what is still buffered for "BWTEMP.WEB",
// closes every open file and ends the program with `status`.
[[noreturn]] void EndConverter(int status = 0);

// Buffer sizes of the page reader and the output writer (bytes), and how many page bytes are
// consumed between two keyboard polls. For tests; the defaults suit real pages.
// Larger buffers mean fewer hand-overs to the file layer's writer, each of which costs system
// calls.
struct ConverterTuning {
  size_t readBuffer = 1024 * 1024;
  size_t writeBuffer = 256 * 1024;
  size_t bytesPerPoll = 16 * 1024;
  // A page longer than pieceBytes is converted in pieces of that many bytes on worker threads
  // (0: never); a worker starts pieceMargin bytes before its piece and may read pieceLookahead
  // bytes past its end (a tag that goes on beyond that is left to the program's thread). Each
  // piece costs the threads a hand-over and a wake-up or two, so pieces are as large as the
  // memory of the pieces at once (their views, which take their outputs, and the outputs being
  // written) allows; a tag that long is rare, so the lookahead reads little twice.
  size_t pieceBytes = 768 * 1024;
  size_t pieceMargin = 4 * 1024;
  size_t pieceLookahead = 8 * 1024;
  // Pieces converted at a time beside the program's thread: -1 as many as the machine has worker
  // threads (platform::WorkerCount), 0 none.
  int pieceWorkers = -1;
};
extern ConverterTuning Tuning;

}  // namespace pagemend
