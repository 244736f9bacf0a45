// The site's lists as text: the plan (--plan --site), the name table a run is given (--names), and
// the manifest (PAGEMEND.LST) an output folder keeps of what was written into it.
//
// Every line is tab-separated. A field's bytes are written as they are, except "\" as "\\", tab
// as "\t", CR as "\r", LF as "\n", and every other control byte (0-31, 127) as "\xHH".
//
// The plan: the file header, one line per file (source path relative to the site's root, new
// name, kind, why), the reference header, one line per reference left as written (the source
// path of the file it stands in, the reference as written, the reason).
//
// The manifest: a first line "pagemend site", the site's root folder (real path) and "flat" or
// "tree"; the file header with four more columns (size, modified, output size, digest); one line
// per file written: the plan's file line, the source's size and change time (nanoseconds) when it
// was read, the output's size and a digest (16 hex digits) of the output's bytes. The same form
// without the last four columns' values ("-") marks an output folder a run is writing into
// (PAGEMEND.RUN): it is replaced by the manifest once the run is complete.
//
// A name table is read from the file lines of a plan or of a manifest: the source and the new name
// of each (further columns are not looked at).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pagemend::site {

inline constexpr std::string_view kFileHeader = "source\tnew name\tkind\twhy";
inline constexpr std::string_view kReferenceHeader = "page\treference\treason";
inline constexpr std::string_view kManifestColumns = "\tsize\tmodified\toutput size\tdigest";
inline constexpr std::string_view kManifestName = "PAGEMEND.LST";
inline constexpr std::string_view kRunningName = "PAGEMEND.RUN";

// A field as the tables write it (EscapeField: every control byte escaped).
std::string Escaped(std::string_view text);
// False when the text holds an escape the writer does not make.
bool Unescaped(std::string_view text, std::string& out);

struct TableLine {
  std::string source, name;  // name: the output path ("INDEX.HTM", "DOCS/A.HTM")
  int64_t size = -1, modified = -1, outputSize = -1;
  uint64_t digest = 0;
};

// The file lines of a plan or manifest. 0, or the number of the first line that is not one.
size_t ReadNameTable(std::string_view text, std::vector<TableLine>& lines);

struct Manifest {
  std::string root;
  bool tree = false;
  bool complete = false;  // a manifest with the outputs' figures (not a running mark)
  std::vector<TableLine> lines;
};
bool ReadManifest(std::string_view text, Manifest& manifest);
std::string ManifestFirstLine(const std::string& root, bool tree);

// A digest of bytes (64 bits; not for security: it tells an unchanged output from a changed one).
uint64_t Digest(std::string_view bytes);
// The same digest of `size` bytes handed over in pieces.
class Digester {
 public:
  explicit Digester(uint64_t size);
  void Feed(const char* p, size_t n);
  uint64_t Finish();

 private:
  uint64_t h_;
  char tail_[8] = {};
  size_t tailLength_ = 0;
};
std::string DigestText(uint64_t digest);

}  // namespace pagemend::site
