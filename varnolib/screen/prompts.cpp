#include "varnolib/screen/prompts.h"

namespace varnolib {

int16_t MonoKeyReverse = 0;

void PrintKeyPrompt(int16_t&, int16_t&, int16_t&, int16_t&, int16_t&, std::string&,
                    const std::string&, const std::string&) {}
void PrintPromptLine(const std::string&) {}
void PrintEscExit(int16_t&) {}
void OpenBottomPanel(const std::string&) {}
void OpenTitledWindow(int16_t&, int16_t&, int16_t&, int16_t&, const std::string&,
                      const std::string&, int16_t&, int16_t&, int16_t&, int16_t&) {}

}  // namespace varnolib
