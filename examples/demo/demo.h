// The sample program's sections. Each facility of the library is shown by one section, kept in a
// file of its own, that registers itself with a static DemoRegistration; the program's menu lists
// the sections in the order of their `order` numbers and returns to the menu after each one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace demo {

struct Section {
  int order;          // place in the menu (10, 20, ... leave room between sections)
  std::string title;  // menu text, at most 30 characters
  std::function<void()> run;
};

std::vector<Section>& Sections();

struct DemoRegistration {
  DemoRegistration(int order, std::string title, std::function<void()> run) {
    Sections().push_back(Section{order, std::move(title), std::move(run)});
  }
};

}  // namespace demo
