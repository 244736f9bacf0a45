// The rewrite of one page or style sheet of a site (see rewrite.h).
#include "pagemend/site/rewrite.h"

#include <utility>

#include "pagemend/site/page_loop.h"
#include "pagemend/site/page_reader.h"
#include "pagemend/site/table.h"
#include "platform/dos.h"

namespace pagemend::site {
namespace {

// What the references of one file become.
class Namer {
 public:
  // The output path is asked for only when writing: a run that merely collects references can come
  // before the names are given. Site and references are held by reference and must outlive this
  // object.
  Namer(const Inventory& site, uint32_t item, bool writing, FileReferences& references)
      : site_(site),
        item_(item),
        fromOutput_(writing ? site.Output(item) : std::string_view()),
        writing_(writing),
        references_(references) {}

  // Whether `reference` takes a new text (then in `name`); each is reported as it is met.
  bool Name(std::string_view reference, bool attribute, std::string& name) {
    const Resolved resolved = Resolve(site_, item_, reference, attribute);
    // A place in the file itself is neither counted nor listed, and its text stays.
    if (resolved.reason == Reason::kItself) return false;
    if (resolved.reason != Reason::kSite) {
      // The count rises even when nothing is listed, and a reference that occurs twice counts
      // twice.
      ++references_.leftCount;
      if (references_.listed) references_.left.push_back({std::string(reference), resolved.reason});
      return false;
    }
    // Recorded before the writing test, because the walk from a start page needs the reached files
    // without writing any.
    if (references_.listed) references_.reached.push_back(resolved.item);
    if (!writing_) return false;
    name = ReferenceText(fromOutput_, site_.Output(resolved.item));
    // The fragment is taken from the raw reference, so character references in it stay as they
    // were: "p.html?x#a&amp;b" becomes the output's path followed by "#a&amp;b".
    if (resolved.fragment != std::string_view::npos)
      name.append(reference.substr(resolved.fragment));
    return true;
  }

 private:
  const Inventory& site_;
  uint32_t item_;
  std::string_view fromOutput_;
  bool writing_;
  FileReferences& references_;
};

// The page reader's references of each tag and style text, named.
class SiteTags : public TagRewriter {
 public:
  explicit SiteTags(Namer& namer) : namer_(namer) {}
  // Returns whether a style block follows, which is how the loop learns that the coming text
  // belongs to StyleText. Offsets count from the tag's start.
  bool Tag(int64_t, std::string_view tag, std::vector<Renaming>& renames) override {
    spans_.clear();
    const bool style = TagReferences(tag, spans_);
    Name(tag, renames);
    return style;
  }
  void StyleText(int64_t, std::string_view text, std::vector<Renaming>& renames) override {
    spans_.clear();
    StyleTextReferences(text, spans_);
    Name(text, renames);
  }

 private:
  void Name(std::string_view text, std::vector<Renaming>& renames) {
    for (const Span& span : spans_) {
      // Name fills the new text in place; a reference that stays as written leaves no entry, and
      // the others keep the order of the spans.
      Renaming rename{span.from, span.to, {}};
      if (namer_.Name(text.substr(span.from, span.to - span.from), span.attribute, rename.name)) {
        renames.push_back(std::move(rename));
      }
    }
  }
  Namer& namer_;
  std::vector<Span> spans_;
};

// The converted bytes on their way to the writer, counted; digested as they go when they come in
// one piece (a page whose output fits the writer's buffer), else read back once all are written.
class DigestedOutput : public page_io::PageOutput {
 public:
  explicit DigestedOutput(platform::host_tree::FileWriter& writer) : writer_(writer) {}
  int Write(const char* p, size_t n) override {
    // Only the first piece is digested here. If a second one comes, this digest covers just a part
    // and Finish replaces it.
    if (pieces_++ == 0) digest_ = Digest({p, n});
    size_ += static_cast<int64_t>(n);
    return writer_.Write(p, n);
  }
  // To be called after the last Write and before the writer's own Finish. No piece gives the
  // digest of empty text, one piece the digest already made, more pieces a second pass over the
  // written bytes.
  int Finish(Converted& converted) {
    converted.size = size_;
    converted.digest = pieces_ == 0 ? Digest({}) : digest_;
    if (pieces_ <= 1) return 0;
    // The digester wants the total length at the start, which is known only once all pieces are
    // written; hence the reading back.
    Digester digester(static_cast<uint64_t>(size_));
    std::vector<char> buffer(kPageOutput);
    for (int64_t at = 0; at < size_;) {
      size_t got = 0;
      if (int e = writer_.ReadBack(at, buffer.data(), buffer.size(), got); e != 0) return e;
      // Bytes are still due here, so a read that brings none is an error; going on would loop
      // forever.
      if (got == 0) return platform::dos::kInputPastEnd;
      digester.Feed(buffer.data(), got);
      at += static_cast<int64_t>(got);
    }
    converted.digest = digester.Finish();
    return 0;
  }

 private:
  platform::host_tree::FileWriter& writer_;
  int64_t size_ = 0;
  size_t pieces_ = 0;
  uint64_t digest_ = 0;
};

}  // namespace

void RewriteFile(const Inventory& site, uint32_t item, std::string_view bytes, std::string* output,
                 FileReferences& references) {
  Namer namer(site, item, output != nullptr, references);
  if (output != nullptr) output->clear();
  // Anything but a style sheet is read by the page rules. Without an output the loop gets a null
  // pointer, and `dropped` merely gives TextOutput a string to refer to.
  if (site.kinds[item] != Kind::kStyleSheet) {
    SiteTags tags(namer);
    TextSource source(bytes);
    std::string dropped;
    TextOutput text(output != nullptr ? *output : dropped);
    bool readFailed = false;
    RunPage(source, static_cast<int64_t>(bytes.size()), output != nullptr ? &text : nullptr, tags,
            readFailed);
    return;
  }
  size_t copied = 0;
  std::string name;
  ForEachSheetReference(bytes, [&](const Span& span) {
    // Name returns true only when writing, so `output` is not null below this line. For
    // "url(a.css)" with the span 4 to 9, "url(" is copied, then the new name, and `copied` becomes
    // 9; the final ")" follows after the loop.
    if (!namer.Name(bytes.substr(span.from, span.to - span.from), false, name)) return;
    output->append(bytes.substr(copied, span.from - copied));
    output->append(name);
    copied = span.to;
  });
  if (output != nullptr) output->append(bytes.substr(copied));
}

int ConvertFile(const Inventory& site, uint32_t item, const std::string& source,
                platform::host_tree::FileWriter* writer, const std::string& target,
                FileReferences& references, Converted& converted, bool& readFailed) {
  namespace host = platform::host_tree;
  // Set until the source is read or opened, so that an early return counts as a read error. From
  // then on a failure is a write error unless RunPage marks it as a read.
  readFailed = true;
  if (site.kinds[item] == Kind::kStyleSheet) {
    std::string bytes, output;
    if (int e = host::ReadFile(source, bytes); e != 0) return e;
    readFailed = false;
    RewriteFile(site, item, bytes, writer != nullptr ? &output : nullptr, references);
    if (writer == nullptr) return 0;
    converted = {static_cast<int64_t>(output.size()), Digest(output)};
    // The new file is started only after the source has been read, so an unreadable style sheet
    // starts none.
    if (int e = writer->Start(target); e != 0) return e;
    return writer->Write(output.data(), output.size());
  }
  host::FileReader file;
  int64_t length = 0;
  if (int e = file.Open(source, length); e != 0) return e;
  readFailed = false;
  if (writer != nullptr) {
    if (int e = writer->Start(target); e != 0) return e;
  }
  Namer namer(site, item, writer != nullptr, references);
  SiteTags tags(namer);
  FileSource input(file);
  if (writer == nullptr) return RunPage(input, length, nullptr, tags, readFailed);
  DigestedOutput output(*writer);
  if (int e = RunPage(input, length, &output, tags, readFailed); e != 0) return e;
  // The digest may need the writer's bytes read back, so it is settled here while the writer is
  // still open; giving the file its name is left to the caller.
  return output.Finish(converted);
}

}  // namespace pagemend::site
