// The guest book as a program: in a terminal, or in plain mode when run through a pipe
// (`printf 'S\nAnn\n\n' | myprogram` signs "Ann"). Ends with status 0 once a guest signed.
#include "guestbook.h"

int main() {
  platform::StartForUser();
  varnolib::InitSharedScreen();
  const std::string name = guestbook::Visit();
  platform::EndProgram(name.empty() ? 1 : 0);
}
