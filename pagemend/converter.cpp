// The reference rewriter: ConvertPage.
//
// The work is split by concern: the name plan (reference_rules), the tag reader (tag_reader), the
// byte searches (byte_search), the page input and output (page_io), the loop over the page
// (conversion), the run-time display and the polls between stretches (progress) and the pieces
// on worker threads (pieces). Each calls only those before it in that list, and all of them may
// end the run through failures.
//
// The page is read in place through a window, in chunks of Tuning.readBuffer bytes, and the
// output goes out through a buffer of Tuning.writeBuffer bytes. The keyboard poll and the two
// numbers on the screen are brought up to date once for every Tuning.bytesPerPoll bytes consumed.
// A page longer than Tuning.pieceBytes is converted in pieces on the platform's worker threads,
// with the same results.
#include "pagemend/converter.h"

#include <new>

#include "pagemend/failures.h"
#include "pagemend/pieces.h"
#include "pagemend/progress.h"

namespace pagemend {

namespace {

// The conversion under way on the program's thread, for the end of the program during it.
Converter* running = nullptr;

// The program ends during the conversion: no worker may be reading the page when the files
// close, and what was consumed reaches BWTEMP.WEB, as far as the conversion got.
void EndDuringConversion() {
  pieces::SettlePieces();
  Converter* const c = running;
  running = nullptr;
  if (c != nullptr && c->writer.active()) {
    c->page.Emit(c->writer, c->readPos + 1);
    c->writer.Abandon();
  }
}

}  // namespace

void ConvertPage(Converter& c) {
  running = &c;
  SetEndStep(EndDuringConversion);
  c.changesDue = false;
  try {
    if (c.sink == nullptr && pieces::PieceWorkers() > 0 && Tuning.pieceBytes > 0 &&
        c.pageLength - c.readPos > static_cast<int64_t>(Tuning.pieceBytes)) {
      pieces::ConvertInPieces(c);
    } else {
      progress::Stretches(c, c.pageLength);
    }
    c.page.Emit(c.writer, c.readPos + 1);
    c.writer.Finish();
  } catch (const std::bad_alloc&) {
    // The memory for an output buffer or for the pieces' bookkeeping cannot be had (a worker
    // that runs short gives its piece back instead): the converted page cannot be written.
    FileFailure(FileStep::kWrite, "BWTEMP.WEB", 7);
  }
  SetEndStep(nullptr);
  running = nullptr;
}

}  // namespace pagemend
