// pagemend: converts a saved web page so that its image and page references name short local
// files.
#include <cstdio>
#include <string>
#include <vector>

#include "pagemend/run_flow.h"
#include "platform/platform.h"
#include "varnolib/screen/shared_screen.h"

namespace {

constexpr char kUsage[] =
    "Usage: pagemend PAGE\n"
    "       pagemend --help | --version\n"
    "\n"
    "Converts a saved web page in place: every SRC, LOWSRC, HREF and BACKGROUND value of every\n"
    "tag (double-quoted, single-quoted or unquoted) that names a local image or page file (.img,\n"
    ".jpeg, .jpg, .pict, .gif, .xbm, .htm, .html) becomes a bare name of at most 8 characters\n"
    "plus an extension of at most 3; the path and a fragment (#...) go, .JPEG becomes .JPG, and a\n"
    "value with a \":\" (an address with a scheme, a drive) is left alone. Nothing outside a tag\n"
    "is changed. The converted page is written to BWTEMP.WEB in the page's folder, then the old "
    "page\n"
    "is renamed to OLDWEB.HTM and the converted one takes the page's name; at the end the\n"
    "program asks whether OLDWEB.HTM is to be deleted.\n"
    "\n"
    "PAGE is a DOS path (C:\\WEB\\PAGE.HTM, PAGE.HTM) or a host path (web/page.htm,\n"
    "/home/ann/web/page.htm). Several arguments are joined by blanks into one path.\n"
    "Keys: Y or RETURN to go on, N or ESC to stop; ESC during the conversion asks whether to "
    "quit.\n"
    "Run through a pipe, the keys are read from standard input (printf 'YN' | pagemend page.htm).\n"
    "\n"
    "Exit status:\n"
    "   0  the page was converted (whatever the answer to the delete question), or the user\n"
    "      declined at the first question\n"
    "   1  no page named, or the page, its folder or its drive does not exist\n"
    "   2  the page is empty\n"
    "   3  run through a pipe: the input ran out before the program was done\n"
    "   4  the old and the converted page could not be swapped (nothing deleted)\n"
    "   5  the user quit during the conversion (the page is untouched)\n"
    "   6  the page or BWTEMP.WEB could not be opened\n"
    "   7  reading the page failed\n"
    "   8  writing BWTEMP.WEB failed (disk full, write-protected)\n"
    "   9  BWTEMP.WEB could not be flushed to the disk\n"
    "  10  the page or BWTEMP.WEB could not be closed\n"
    "  11  the page itself is named BWTEMP.WEB or OLDWEB.HTM\n"
    "  40  the screen is in a 40-column mode\n"
    "In every error case the page keeps its name and its contents.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("pagemend %s\n", PAGEMEND_VERSION);
    return 0;
  }
  platform::StartForUser();
  varnolib::InitSharedScreen();
  pagemend::RunConverter(pagemend::CommandTail(args));
}
