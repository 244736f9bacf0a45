// Program-wide hot keys, handed over by GetKey for every extended key and Ctrl-Q.
#pragma once

#include <string>

namespace varnolib {

// F3 shows the memory report (the key comes back unchanged). Alt-Q, Alt-W and Ctrl-Q ask
// whether to quit the program: yes deletes the ferry file and ends the program, no hands "N"
// back in key. Every other key is left as it is.
void HotKeyHandler(std::string& key);

}  // namespace varnolib
