// Text reading of any file with any record length: every read ends, lines
// come back blank-filled and in order, a too-long line is passed over, and
// reading stops at the end of the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/files/record_reader.h"
#include "framework/files/testing/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int length = 1 + data[0] % 80;
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  fw::testing::MemoryFileSystem fs;
  fs.files["DIRIN.DAT"] = file;
  int handle = -1;
  fs.open_input("DIRIN.DAT", fw::Share::kDenyNone, &handle);
  fw::RecordReader reader(&fs, handle, 512);
  std::string record(static_cast<size_t>(length), '?');
  // The same lines split the plain way: up to each CR LF, the rest last.
  size_t at = 0;
  for (size_t reads = 0; reads <= file.size() + 1; ++reads) {
    fw::RecordReader::Result result = reader.next_line(record.data(), length, nullptr);
    if (result.outcome == fw::RecordReader::Outcome::kEnd) {
      bool rest_is_end = at == file.size() || (at + 1 == file.size() && file[at] == '\x1A');
      if (!rest_is_end) std::abort();
      return 0;
    }
    size_t end = file.find("\r\n", at);
    size_t line_end = end == std::string::npos ? file.size() : end;
    std::string line = file.substr(at, line_end - at);
    at = end == std::string::npos ? file.size() : end + 2;
    if (result.outcome == fw::RecordReader::Outcome::kTooLong) {
      if (line.size() <= static_cast<size_t>(length)) std::abort();
      continue;
    }
    if (result.outcome != fw::RecordReader::Outcome::kRecord) std::abort();
    if (line.size() > static_cast<size_t>(length)) std::abort();
    if (record != line + std::string(length - line.size(), ' ')) std::abort();
  }
  std::abort();  // more reads than the file has bytes: reading never ended
}
