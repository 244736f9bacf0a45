// The reference rewriter: copies the saved page into "BWTEMP.WEB" and gives the references of
// its tags (SRC, LOWSRC, HREF and BACKGROUND values, found by the tag reader: tag_reader.h) the
// short local 8.3 names of the name plan (reference_rules.h), or those of a plan it is handed.
// Every other byte reaches the new page unchanged and in order.
//
// The run flow opens the page as file kPageFile and "BWTEMP.WEB" as file kTempFile, draws the
// progress screen, fills a Converter (conversion.h) and calls ConvertPage once.
#pragma once

#include "pagemend/conversion.h"

namespace pagemend {

// Copies every byte of the page into the output, rewriting references on the way, and shows
// the progress numbers: the read position (the last byte consumed) and, after every reference
// that got a new name, the change count. Polls for ESC and asks the quit question; a confirmed
// quit ends the program through EndConverter (failures.h), with what was consumed written to
// BWTEMP.WEB. Returns with both files open and every byte handed to the output file. A read or
// write failure ends the program with its message and status.
void ConvertPage(Converter& c);

}  // namespace pagemend
