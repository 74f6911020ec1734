// Fixed-length reading of any file with any record length: the records read
// are the file's bytes in order; only the last piece may be short, and it is
// blank-filled; a single final 1A byte is the end and nothing else is lost.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/files/record_reader.h"
#include "framework/files/testing/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int length = 1 + (data[0] | (data[1] << 8)) % 512;
  std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  fw::testing::MemoryFileSystem fs;
  fs.files["IN.DAT"] = file;
  int handle = -1;
  fs.open_input("IN.DAT", fw::Share::kDenyNone, &handle);
  fw::RecordReader reader(&fs, handle, 512 + data[0] % 7);
  std::string record(static_cast<size_t>(length), '?');
  std::string seen;
  for (;;) {
    fw::RecordReader::Result result = reader.next_fixed(record.data(), length, nullptr);
    if (result.outcome == fw::RecordReader::Outcome::kRecord) {
      seen += record;
      continue;
    }
    if (result.outcome == fw::RecordReader::Outcome::kShort) {
      size_t rest = file.size() - seen.size();
      if (rest == 0 || rest >= static_cast<size_t>(length)) std::abort();
      if (record.compare(0, rest, file, seen.size(), rest) != 0) std::abort();
      if (record.find_first_not_of(' ', rest) != std::string::npos) std::abort();
      if (rest == 1 && file.back() == '\x1A') std::abort();
      seen = file;
    } else if (result.outcome != fw::RecordReader::Outcome::kEnd) {
      std::abort();
    }
    break;
  }
  bool end_mark = file.size() == seen.size() + 1 && file.back() == '\x1A';
  if (seen != file && !(end_mark && file.compare(0, seen.size(), seen) == 0)) std::abort();
  return 0;
}
