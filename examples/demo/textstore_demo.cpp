// Section of the sample program for text store files and message files: a text saved into a new
// text store file and read back, a message box from a small message text, and values read from
// the message file shipped with the sample (examples/messages/DEMO.MSG).
#include <cstdint>
#include <filesystem>
#include <string>

#include "examples/demo/demo.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "varnolib/files/result_words.h"
#include "varnolib/screen/keys.h"
#include "varnolib/screen/shared_screen.h"
#include "varnolib/screen/windows.h"
#include "varnolib/textstore/message_files.h"
#include "varnolib/textstore/message_texts.h"
#include "varnolib/textstore/text_store.h"

namespace {

using varnolib::ColorScheme;
using varnolib::DarkScheme;

void Ordinary() {
  platform::SetColors(ColorScheme[2], DarkScheme[1]);
}

void At(int row, int col, const std::string& text) {
  platform::Locate(row, col);
  platform::Print(text.size() > 76 ? text.substr(0, 76) : text);
}

// The DOS form of a host folder ("" when no drive holds it).
std::string DosFolder(const std::filesystem::path& host) {
  std::string dos;
  if (platform::dos::DosPathOfHost(host.string(), dos) != 0) return "";
  while (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
  return dos;
}

void TextStoreSection() {
  varnolib::ClearScreen();
  varnolib::PaintRows(1, 25, 0);
  Ordinary();
  platform::Locate(2, 3);
  varnolib::PrintHighlighted(4, "Text store files and message files");
  Ordinary();

  const std::string dir = DosFolder(std::filesystem::temp_directory_path());
  if (dir.empty()) {
    At(4, 3, "No drive holds the temporary folder; nothing to show.");
  } else {
    // The free space the writer measures itself against.
    std::string word;
    double freeK = 0, total = 0;
    varnolib::SystemQuery(2, word, dir, freeK, total);
    varnolib::DataFreeSpace = freeK;
    varnolib::TextOwner = 1;
    varnolib::TextStamp = 1;

    // 1. A text saved into a new text store file and read back.
    const std::string store = dir + "\\DEMOSTOR.TXT";
    varnolib::StatusWord = store;
    int32_t start = 0;
    varnolib::WriteTextChain(7, start, "", "");
    const std::string text =
        "A text store file keeps each text as a chain of 150-byte records, each holding 132 "
        "characters of it and the number of the next record. The first ten records are the "
        "file's header, so the first text of a new file starts in record 11; this one is long "
        "enough to need three records.";
    varnolib::StatusWord = store;
    varnolib::WriteTextChain(4, start, text, "D");
    At(4, 3,
       "Saved " + std::to_string(text.size()) + " characters into " + store + ": records " +
           std::to_string(start) + " to " + std::to_string(varnolib::TextRecCount) + ".");
    std::string back;
    varnolib::StatusWord = store;
    varnolib::ReadTextChain(6, back, start);
    At(5, 3, back == text ? "Read back unchanged:" : "Read back DIFFERENT:");
    for (size_t i = 0, row = 6; i < back.size() && row <= 9; i += 74, ++row) {
      At(static_cast<int>(row), 5, back.substr(i, 74));
    }

    // 2. A message box from a small message text (a line-list text in MESSAGE.1).
    varnolib::MessageDir = dir;
    varnolib::StatusWord = dir + "\\MESSAGE.1";
    int32_t message = 0;
    varnolib::WriteTextChain(7, message, "", "");
    std::string lines = "\xFE";
    for (const char* line : {"Message texts are line lists:", "one line per row,",
                             "shown in a box sized to fit.", "", "Press any key."}) {
      lines += line;
      lines += '\0';
    }
    varnolib::StatusWord = dir + "\\MESSAGE.1";
    varnolib::WriteTextChain(4, message, lines, "");
    At(19, 3, "Above: a message text shown with ShowMessageBox; any key closes it.");
    varnolib::ShowMessageBox(message, " MESSAGE ");

    // 3. Values read from the sample's message file.
    const std::string messages =
        DosFolder(std::filesystem::path(__FILE__).parent_path().parent_path() / "messages");
    std::string section = "demo";
    std::string greeting = "(file not found)";
    std::string long_text;
    if (!messages.empty()) {
      varnolib::ReadMessageValue(messages, "DEMO.MSG", section, "Greeting", greeting);
      section = "demo";
      varnolib::ReadMessageValue(messages, "DEMO.MSG", section, "MESSAGE1", long_text);
    }
    At(20, 3,
       "From " + (messages.empty() ? std::string("DEMO.MSG") : messages + "\\DEMO.MSG") +
           ", section [Demo]:");
    At(21, 5, "Greeting = \"" + greeting + "\"");
    const size_t cut = long_text.find("\r\n");
    At(22, 5, "MESSAGE1 = \"" + long_text.substr(0, cut) + "\"");
    if (cut != std::string::npos) At(23, 5, "            \"" + long_text.substr(cut + 2) + "\"");

    varnolib::OpenTextFile("CLOSE");
    platform::dos::DeleteFile(store);
    platform::dos::DeleteFile(dir + "\\MESSAGE.1");
    varnolib::StatusWord.clear();
    varnolib::MessageSwitch.clear();
  }
  Ordinary();
  At(24, 3, varnolib::PromptAnyKey);
  std::string key;
  varnolib::GetKey(key);
}

const demo::DemoRegistration kTextStore(60, "Text store and message files", TextStoreSection);

}  // namespace
