// The reference rewriter: ConvertPage and EndConverter.
//
// The work is split by concern: the name plan (reference_rules), the tag reader (tag_reader), the
// byte searches (byte_search), the page input and output (page_io), the loop over the page
// (conversion), the pieces on worker threads (pieces) and the run-time display (progress).
//
// The page is read in place through a window, in chunks of Tuning.readBuffer bytes, and the
// output goes out through a buffer of Tuning.writeBuffer bytes. The keyboard poll and the two
// numbers on the screen are brought up to date once for every Tuning.bytesPerPoll bytes consumed.
// A page longer than Tuning.pieceBytes is converted in pieces on the platform's worker threads,
// with the same results.
#include "pagemend/converter.h"

#include <new>

#include "pagemend/conversion.h"
#include "pagemend/failures.h"
#include "pagemend/page_io.h"
#include "pagemend/pieces.h"
#include "pagemend/progress.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"

namespace pagemend {

constinit thread_local int64_t PageLength = 0;
constinit thread_local int64_t ReadPos = 0;
constinit thread_local int64_t ChangeCount = 0;
int16_t PositionRow = 12, PositionColumn = 34;
int16_t ChangesRow = 14, ChangesColumn = 20;

ConverterTuning Tuning;

void ConvertPage() {
  progress::changesDue = false;
  try {
    if (pieces::PieceWorkers() > 0 && Tuning.pieceBytes > 0 &&
        PageLength - ReadPos > static_cast<int64_t>(Tuning.pieceBytes)) {
      pieces::ConvertInPieces();
    } else {
      conversion::Stretches(PageLength);
    }
    page_io::page.Emit(ReadPos + 1);
    page_io::writer.Finish();
  } catch (const std::bad_alloc&) {
    // The memory for an output buffer or for the pieces' bookkeeping cannot be had (a worker
    // that runs short gives its piece back instead): the converted page cannot be written.
    FileFailure(FileStep::kWrite, "BWTEMP.WEB", 7);
  }
}

void EndConverter(int status) {
  // No worker may be reading the page when the files close.
  pieces::SettlePieces();
  // What was consumed reaches BWTEMP.WEB, as far as the conversion got.
  if (page_io::writer.active()) {
    page_io::page.Emit(ReadPos + 1);
    page_io::writer.Abandon();
  }
  varnolib::ClearScreen();
  platform::SetColors(varnolib::ColorScheme[7], varnolib::DarkScheme[6]);
  platform::dos::CloseAll();
  platform::EndProgram(status);
}

}  // namespace pagemend
