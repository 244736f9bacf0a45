// The converter's loop over the page: the bytes outside tags pass unchanged, each tag is read by
// the tag reader and its references get the names the name plan gives them.
//
// The loop consumes the page in steps: one byte outside a tag, or a whole tag (from its "<" to
// its ">" or the page's end). A step depends only on where it starts and on the page's bytes.
//
// Everything a conversion works with is one value, a Converter: the page's window, the output's
// writer, the position and counts, the name plan and whoever is told of the references. The
// program's thread has one, and each piece of a large page converted on a worker thread another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pagemend/page_io.h"
#include "pagemend/reference_rules.h"
#include "pagemend/tag_reader.h"

namespace pagemend {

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

// Where the progress numbers stand on the screen.
struct ProgressPlaces {
  int16_t positionRow = 12, positionColumn = 34;  // the read position
  int16_t changesRow = 14, changesColumn = 20;    // the change count
};

// A reference's bytes (offsets in the text handed over) and what takes their place.
struct Renaming {
  size_t from = 0, to = 0;
  std::string name;
};

// A reader that finds and names the references of each tag itself, in place of the tag reader's
// and the name plan's (site mode, which knows more kinds of reference). The loop asks it once per
// tag, so a conversion without one pays a test per tag and nothing per byte.
class TagRewriter {
 public:
  virtual ~TagRewriter() = default;
  // The renames of the tag `tag` (from its "<", whole, as long as the tag reader measured it),
  // which starts at `offset` in the page (from 0), appended to `renames` in page order. True when
  // the text after the tag, up to the next "</style" (any case) or the page's end, is style text
  // to be handed to StyleText whole.
  virtual bool Tag(int64_t offset, std::string_view tag, std::vector<Renaming>& renames) = 0;
  virtual void StyleText(int64_t offset, std::string_view text, std::vector<Renaming>& renames) = 0;
};

// One conversion's state.
//
// Widths: pageLength, readPos and changeCount are 64-bit so that pages over 2 GB and more than
// 32,767 changes are counted correctly; the screen rows and columns are 16-bit.
struct Converter {
  // The size of the page in bytes; the position (from 1) of the last page byte consumed, 0 at the
  // start; the references whose name was changed; a reference got a new name since the numbers
  // were last shown.
  int64_t pageLength = 0;
  int64_t readPos = 0;
  int64_t changeCount = 0;
  bool changesDue = false;
  ProgressPlaces places;
  // What a reference becomes: nullptr for the single page name plan (RewriteReference).
  const ReferenceNamer* namer = nullptr;
  // Told of every reference the tag reader meets, when set (the conversion then runs on the
  // program's thread alone, so that they come in page order).
  ReferenceSink* sink = nullptr;
  // A reference value longer than this is not kept whole in view: the single page plan is made
  // from what it needs of it (ReferenceDigest). With a namer or a sink, values are kept whole.
  size_t longestValue = 1024 * 1024;
  // Finds and names the references of every tag instead of the tag reader and `namer`, when set
  // (`sink` is then not told); each tag, and each style text, is then held whole in view.
  TagRewriter* rewriter = nullptr;
  std::vector<Renaming> renames;  // the rewriter's renames of one tag
  page_io::PageWindow page;
  page_io::TempWriter writer;
  std::vector<char> output;  // the output buffer of the program's thread
};

namespace conversion {

// Steps from c.readPos + 1 on, until c.readPos reaches `stop` (a tag may take it beyond) or the
// page ends.
void RunSteps(Converter& c, int64_t stop);

}  // namespace conversion
}  // namespace pagemend
