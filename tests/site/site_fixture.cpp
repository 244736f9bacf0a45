// A small saved site for the site tests (see site_fixture.h).
#include "site_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace site_test {

namespace fs = std::filesystem;

// Builds a small linked web site on disk and reads folder trees back as maps of bytes, so that
// tests can compare them. WriteSite sends each page, stylesheet and image through WriteBytes, and
// ReadTree collects files through ReadBytes. The functions share no state beyond the disk: a
// caller makes a scratch folder, fills it, reads it and removes it last.
std::string MakeScratch() {
  std::string pattern = (fs::temp_directory_path() / "site-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs a writable copy that ends in a null byte.
  std::vector<char> bytes(pattern.begin(), pattern.end());
  bytes.push_back('\0');
  const char* made = mkdtemp(bytes.data());
  // A failed mkdtemp gives an empty string, so callers must check before building paths on it.
  return made == nullptr ? std::string() : std::string(made);
}

void RemoveTree(const std::string& path) {
  // With an error code passed, remove_all reports file system errors there instead of throwing, so
  // cleanup can't fail a test that way.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the bytes can be read back at
  // once. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  // A missing file and an empty one both give an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::map<std::string, std::string> ReadTree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // is_regular_file follows links, so a link to a file needs the second check to be left out.
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path().string());
    }
  }
  return files;
}

void WriteSite(const std::string& root) {
  const auto put = [&root](const std::string& path, const std::string& bytes) {
    WriteBytes(root + "/" + path, bytes);
  };
  put("index.html",
      "<html><head><title>Start</title>\n"
      "<link rel=stylesheet href=\"css/site.css\">\n"
      "<style>h1 { background: url(images/LongPictureTwo.gif) }</style></head>\n"
      "<frameset cols=\"30%,70%\"><frame src=\"nav/index.html\"><frame "
      "src='docs/Introduction.html'>"
      "</frameset>\n"
      "<body background=\"images/LongPictureOne.gif\">\n"
      "<table><tr><td background=images/Sky.jpeg>cell</td></tr></table>\n"
      "<img src=\"images/Logo.gif\" lowsrc=\"images/logo.gif\" usemap=\"#map\">\n"
      "<map name=map><area href=\"docs/Chapter%20Two.html#sec2\" shape=rect></map>\n"
      "<a href=\"docs/IntroductionPartTwo.html?print=1\">print</a>\n"
      "<a href=\"docs/\">the docs</a> <a href=\"http://example.com/x.html\">away</a>\n"
      "<a href=\"gone.html\">gone</a> <a href=\"#top\">top</a>\n"
      "<p style=\"background: url('images/Banner Wide.gif')\">banner</p>\n"
      "<img src=\"/images/Boat.PNG\" srcset=\"images/Sky.jpeg 1x, images/Boat.PNG 2x\">\n"
      "</body></html>\n");
  put("nav/index.html",
      "<a href=\"../index.html\" target=_top>home</a> <a href=\"../docs/index.html\">docs</a>\n");
  put("docs/index.html",
      "<meta http-equiv=\"refresh\" content=\"0; url=Introduction.html\">\n"
      "<a href=\"Chapter Two.html\">two</a>\n");
  put("docs/Introduction.html", "<h1 id=top>Intro</h1><img src=\"../images/Logo.gif\">\n");
  put("docs/IntroductionPartTwo.html", "<a href=\"/index.html#top\">start</a>\n");
  // From docs/, this dotted path comes down to docs/Introduction.html.
  put("docs/Chapter Two.html", "<h2 id=sec2>Two</h2><a href=\"./../docs/./Introduction.html\">\n");
  // These addresses start from css/, so ../images/Sky.jpeg means images/Sky.jpeg; missing.gif is
  // never written.
  put("css/site.css",
      "@import \"print.css\";\nbody { background: url(\"../images/Sky.jpeg\") }\n"
      "p { background: url(../images/missing.gif) }\n");
  put("css/print.css", "h2 { background: url( '../images/Logo.gif' ) }\n");
  put("images/LongPictureOne.gif", "GIF89a one");
  put("images/LongPictureTwo.gif", "GIF89a two");
  put("images/Logo.gif", "GIF89a Logo");
  // Where file names ignore case, this write replaces Logo.gif and leaves one file.
  put("images/logo.gif", "GIF89a logo");
  put("images/Sky.jpeg", "JFIF sky");
  put("images/Boat.PNG", "PNG boat");
  put("images/Banner Wide.gif", "GIF89a banner");
}

}  // namespace site_test
