// Message files: plain-text files of "[section]" headers and "key=value" lines, read one value at
// a time by byte position (the file is never loaded whole).
//
// Lines end with carriage return and line feed or with a line feed alone; both read alike.
// Section names compare without regard to letter case; a "[" directly after the comment mark "'"
// starts no header. Keys compare exactly and as a prefix. Keys that begin with "MESSAGE" hold a
// text between two pairs of double quotes that may run over several lines.
#pragma once

#include <cstdint>
#include <string>

namespace varnolib {

// value = the value of `key` in `section` of directory + "\" + fileName; "" when the section or
// key is missing; unchanged when the file is missing (no box is shown). `section` is turned into
// capitals. MessageSwitch is set to "NO MESSAGE" for the file check and is empty afterwards.
void ReadMessageValue(const std::string& directory, const std::string& fileName,
                      std::string& section, const std::string& key, std::string& value);

// The body of `section` in the open file `file` (byte access): start and end byte positions,
// counted from 1; both 0 when the section is not found. `section` is turned into capitals.
void FindMessageSection(const int16_t& file, std::string& section, int64_t& start, int64_t& end);

// value = the value of `key` in the body from start to end of the open file `file` ("" when
// missing).
void FindMessageKey(const int16_t& file, const int64_t& start, const int64_t& end,
                    const std::string& key, std::string& value);

}  // namespace varnolib
