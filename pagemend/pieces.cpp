// Pieces on worker threads (see pieces.h).
//
// Several pieces are converted at once on the worker threads, while the program's thread polls
// the keyboard, shows the numbers and hands the output of each piece to the file in turn. A worker
// reads its piece itself and writes the piece's output over the bytes it has read, so that the
// bytes of a piece stay in the one worker's cache from the read to the hand-over, and a piece
// takes one buffer instead of two.
//
// A step of the conversion (a byte outside a tag, or a whole tag) depends only on where it starts
// and on the page's bytes, so the steps from a given position on are the same whoever makes them.
// A worker starts a little before its piece, as if a step started there, and notes where its
// steps meet the piece: mostly that is also where the page's own steps reach it (both are outside
// a tag by then), and its output from there on is the page's. The program's thread checks that
// (the piece before ended where this one's steps met it); when it is not so, or a step of the
// piece ran out of its view, it converts that piece itself.
#include "pagemend/pieces.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

#include "pagemend/failures.h"
#include "pagemend/page_io.h"
#include "pagemend/progress.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/workers.h"

namespace pagemend::pieces {

namespace {

constexpr char kPageLabel[] = "the page";

// What a stretch of a piece's steps leaves behind: the numbers for the screen and the length of
// the piece's output.
struct PieceStop {
  int64_t readPos = 0;
  int64_t changes = 0;  // since the piece's first step
  size_t outLength = 0;
  bool changesDue = false;
};

struct Piece {
  // The steps from the first one at or after `begin` to the first one at or after `end`.
  int64_t begin = 0, end = 0;
  int64_t viewBase = 0;  // the page position of view.data[0]
  // The piece's bytes, and over them the output of its steps (see TempWriter::UseInPlace).
  platform::dos::HeldView view;
  std::vector<PieceStop> stops;
  int64_t entry = 0;       // the first step at or after `begin` that the worker made
  bool converted = false;  // the worker got to the end within the view
  bool done = false;       // the worker is done with the piece (under the pieces' lock)
  size_t want = 0;         // the bytes of the view, from viewBase on
  int readError = 0;       // the worker's read of the view failed (a DOS error)
};

constexpr size_t kMaxPieces = 8;
struct PieceLine {
  std::array<Piece, kMaxPieces> pieces;
  size_t slots = 1;  // the pieces in use, the first ones (each keeps its buffers)
  size_t first = 0;  // the oldest piece handed out
  size_t count = 0;  // pieces handed out and not yet taken
  std::mutex mutex;
  std::condition_variable ready;
};
PieceLine line;

// On a worker thread: the piece's steps, with a converter of the piece's own.
void ConvertPiece(Piece& piece, int64_t pageLength, const ReferenceNamer* namer, int64_t stretch) {
  piece.converted = false;
  piece.readError = platform::dos::HoldView(kPageFile, piece.viewBase - 1, piece.want, piece.view);
  if (piece.readError == 0 && piece.view.length != piece.want) piece.readError = 62;
  if (piece.readError != 0) return;
  Converter c;
  c.pageLength = pageLength;
  c.namer = namer;
  c.page.bounded = true;
  c.writer.SetBounded(true);
  c.page.data = piece.view.data;
  c.page.base = piece.viewBase;
  c.page.len = piece.view.length;
  c.page.pending = piece.viewBase;
  c.readPos = piece.viewBase - 1;
  piece.stops.clear();
  try {
    // The output is never longer than the bytes consumed: it fits over them.
    c.writer.UseInPlace(piece.view.bytes, 0);
    // The steps before the piece only find where the steps meet it.
    conversion::RunSteps(c, piece.begin - 1);
    piece.entry = c.readPos + 1;
    c.page.pending = piece.entry;
    c.writer.UseInPlace(piece.view.bytes, static_cast<size_t>(piece.entry - piece.viewBase));
    c.changeCount = 0;
    c.changesDue = false;
    while (c.readPos < piece.end - 1) {
      conversion::RunSteps(c, std::min(c.readPos + stretch, piece.end - 1));
      c.page.Emit(c.writer, c.readPos + 1);
      piece.stops.push_back(PieceStop{c.readPos, c.changeCount, c.writer.length(), c.changesDue});
      c.changesDue = false;
    }
    piece.converted = true;
  } catch (const page_io::OutOfPiece&) {
  } catch (const std::bad_alloc&) {
  }
}

// Settles the pieces on every way out of ConvertInPieces, a program end included.
struct PieceGuard {
  PieceGuard() = default;
  PieceGuard(const PieceGuard&) = delete;
  PieceGuard& operator=(const PieceGuard&) = delete;
  ~PieceGuard() { SettlePieces(); }
};

}  // namespace

// Gives the views of the pieces back once their workers are done with them.
void SettlePieces() {
  std::unique_lock<std::mutex> lock(line.mutex);
  for (size_t i = 0; i < line.count; ++i) {
    Piece& piece = line.pieces[(line.first + i) % line.slots];
    line.ready.wait(lock, [&piece] { return piece.done; });
    platform::dos::ReleaseView(piece.view);
  }
  line.count = 0;
}

int PieceWorkers() {
  return Tuning.pieceWorkers >= 0 ? Tuning.pieceWorkers : platform::WorkerCount();
}

void ConvertInPieces(Converter& c) {
  PieceGuard guard;
  const int64_t stretch = static_cast<int64_t>(std::max<size_t>(Tuning.bytesPerPoll, 1));
  const int64_t size = static_cast<int64_t>(std::max<size_t>(Tuning.pieceBytes, 1));
  const int64_t margin = static_cast<int64_t>(Tuning.pieceMargin);
  const int64_t lookahead = static_cast<int64_t>(Tuning.pieceLookahead);
  // The piece being taken and one for each worker: more pieces waiting hold more memory and, on
  // the bench pages, spare no time.
  line.slots = std::min<size_t>(kMaxPieces, static_cast<size_t>(PieceWorkers()) + 1);
  line.first = line.count = 0;
  int64_t next = c.readPos + 1;  // where the next piece begins
  const int64_t pageLength = c.pageLength;
  const ReferenceNamer* const namer = c.namer;
  // Hands out the next pieces, while there are some and room for them.
  const auto handOut = [&] {
    while (line.count < line.slots && next <= pageLength) {
      Piece& piece = line.pieces[(line.first + line.count) % line.slots];
      piece.begin = next;
      piece.end = std::min(pageLength + 1, next + size);
      next = piece.end;
      piece.viewBase = std::max<int64_t>(1, piece.begin - margin);
      const int64_t viewEnd = std::min(pageLength + 1, piece.end + lookahead);
      const size_t want = static_cast<size_t>(viewEnd - piece.viewBase);
      piece.want = want;
      piece.stops.reserve(static_cast<size_t>((piece.end - piece.begin) / stretch + 2));
      piece.done = false;
      ++line.count;
      platform::StartJob([&piece, pageLength, namer, stretch] {
        ConvertPiece(piece, pageLength, namer, stretch);
        {
          std::lock_guard<std::mutex> lock(line.mutex);
          piece.done = true;
        }
        line.ready.notify_all();
      });
    }
  };
  int64_t changesBefore = c.changeCount;
  handOut();
  while (line.count > 0) {
    Piece& piece = line.pieces[line.first];
    {
      std::unique_lock<std::mutex> lock(line.mutex);
      line.ready.wait(lock, [&piece] { return piece.done; });
    }
    if (piece.readError != 0) FileFailure(FileStep::kRead, kPageLabel, piece.readError);
    if (!piece.converted || piece.entry != c.readPos + 1) {
      // This piece on this thread; the pieces after it are handed out again from its end.
      const int64_t end = piece.end;
      SettlePieces();
      progress::Stretches(c, end - 1);
      changesBefore = c.changeCount;
      next = c.readPos + 1;
      handOut();
      continue;
    }
    c.writer.UseInPlace(piece.view.bytes, static_cast<size_t>(piece.entry - piece.viewBase));
    c.page.Start(Tuning.readBuffer, c.readPos + 1);
    for (const PieceStop& stop : piece.stops) {
      progress::PollForQuit();
      c.readPos = stop.readPos;
      c.page.pending = c.readPos + 1;
      c.writer.SetLength(stop.outLength);
      c.changeCount = changesBefore + stop.changes;
      c.changesDue = stop.changesDue;
      progress::ShowProgress(c);
    }
    changesBefore = c.changeCount;
    c.writer.Drain();
    platform::dos::ReleaseView(piece.view);
    line.first = (line.first + 1) % line.slots;
    --line.count;
    handOut();
  }
}

}  // namespace pagemend::pieces
