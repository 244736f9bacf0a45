// A small saved site built in a scratch folder, and the helpers the site tests read trees with.
#pragma once

#include <map>
#include <string>

namespace site_test {

// A new scratch folder (removed by the caller with RemoveTree).
std::string MakeScratch();
void RemoveTree(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);  // makes the folders
std::string ReadBytes(const std::string& path);
// Every file under a folder: relative path -> bytes (links and other entries left out).
std::map<std::string, std::string> ReadTree(const std::string& root);

// Writes the site into `root` (which exists): a frameset with two frames, BODY and TD
// BACKGROUND, LOWSRC, an image map, CSS url() quoted and not and @import, a style="" attribute,
// "Chapter Two.html" linked as %20, a link with a query and one with a fragment, a folder link,
// .jpeg and .PNG, clashing long names, the case twins Logo.gif / logo.gif, two index.html, a
// link to another site and one to a missing page.
void WriteSite(const std::string& root);

}  // namespace site_test
