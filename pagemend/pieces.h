// A large page converted a piece at a time on the platform's worker threads.
#pragma once

#include "pagemend/conversion.h"

namespace pagemend::pieces {

// Pieces converted at a time beside the program's thread (Tuning.pieceWorkers, or the
// platform's worker count).
int PieceWorkers();

// Converts the page from c.readPos + 1 to its end in pieces of Tuning.pieceBytes, with the same
// bytes, numbers and keyboard polls as a conversion on the program's thread alone. Each worker
// converts with a Converter of its own, with c's name plan (c.sink must be unset).
void ConvertInPieces(Converter& c);

// Waits until the workers are done with every piece handed out: they read the page themselves,
// so the program must not close its files before. Nothing to wait for outside ConvertInPieces.
void SettlePieces();

}  // namespace pagemend::pieces
