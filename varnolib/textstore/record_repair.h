// Joining a database record's two stored halves, and its self repair.
//
// A record is stored as a head (kept with the record) and a tail (its external text). The tail
// ends with character 254 and a 10-character layout: five 16-bit little-endian numbers, the
// lengths of the record's three sections, then 0 and 0.
#pragma once

#include <string>

namespace varnolib {

// head (in/out): the record's head; out: the whole record. tail (in/out): the stored tail; out:
// the tail without its marker and layout. `unused` is not looked at. layout (in/out): the layout
// the caller expects; after a repair the rebuilt record's layout. A repair leaves "REPAIR" in
// MessageSwitch (emptied on entry otherwise) and shows a small "SELF REPAIR" box while it works.
void JoinStoredRecord(std::string& head, std::string& tail, std::string& unused,
                      std::string& layout);

}  // namespace varnolib
