// The rewrite of one page or style sheet of a site (see rewrite.h).
#include "pagemend/site/rewrite.h"

#include "pagemend/site/page_reader.h"

namespace pagemend::site {

void RewriteFile(const Inventory& site, uint32_t item, std::string_view bytes, std::string* output,
                 FileReferences& references) {
  const std::string_view fromOutput = output != nullptr ? site.Output(item) : std::string_view();
  size_t copied = 0;
  if (output != nullptr) {
    output->clear();
    output->reserve(bytes.size() + bytes.size() / 16);
  }
  const auto each = [&](const Span& span) {
    const std::string_view reference = bytes.substr(span.from, span.to - span.from);
    const Resolved resolved = Resolve(site, item, reference, span.attribute);
    if (resolved.reason == Reason::kItself) return;
    if (resolved.reason != Reason::kSite) {
      references.left.push_back({std::string(reference), resolved.reason});
      return;
    }
    references.reached.push_back(resolved.item);
    if (output == nullptr) return;
    output->append(bytes.substr(copied, span.from - copied));
    output->append(ReferenceText(fromOutput, site.Output(resolved.item)));
    if (resolved.fragment != std::string_view::npos) {
      output->append(reference.substr(resolved.fragment));
    }
    copied = span.to;
  };
  if (site.kinds[item] == Kind::kStyleSheet) {
    ForEachSheetReference(bytes, each);
  } else {
    ForEachPageReference(bytes, each);
  }
  if (output != nullptr) output->append(bytes.substr(copied));
}

}  // namespace pagemend::site
