// A large page converted a piece at a time on the platform's worker threads.
#pragma once

namespace pagemend::pieces {

// Pieces converted at a time beside the program's thread (Tuning.pieceWorkers, or the
// platform's worker count).
int PieceWorkers();

// Converts the page from ReadPos + 1 to its end in pieces of Tuning.pieceBytes, with the same
// bytes, numbers and keyboard polls as a conversion on the program's thread alone.
void ConvertInPieces();

// Waits until the workers are done with every piece handed out: they read the page themselves,
// so the program must not close its files before. Nothing to wait for outside ConvertInPieces.
void SettlePieces();

}  // namespace pagemend::pieces
