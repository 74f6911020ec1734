// The batch programs as the procedures meet them, played in the test
// host's memory: section-split's sections and section-join's append, so
// that a divide or a join runs whole without starting a process.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "framework/files/record_reader.h"
#include "procedures/checksum.h"
#include "procedures/job_record.h"
#include "procedures/testing/test_host.h"

namespace procedures::testing {

// Bytes that differ from one position to the next, the same for a seed.
inline std::string bytes_of(int64_t size, unsigned seed = 7) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

// The SHA-256 of the bytes, as a job record and a checksum file give it.
inline std::string hex_of(const std::string& bytes) {
  Sha256 sum;
  sum.add(bytes);
  return sum.hex();
}

// The value of NAME= among the arguments.
inline std::string argument_value(const std::vector<std::string>& arguments, const std::string& name) {
  for (const std::string& argument : arguments)
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
  return "";
}

// section-split: FILSEC1..6.DAT of INFILE1, whole sections and the rest in
// the last, the others empty.
inline int split_into_sections(TestHost& host, const std::vector<std::string>& arguments) {
  const std::string bytes = host.memory.files[argument_value(arguments, "INFILE1")];
  for (int n = 1; n <= kMostSections; ++n) {
    size_t start = std::min(bytes.size(), static_cast<size_t>((n - 1) * kSectionBytes));
    size_t length = n == kMostSections ? std::string::npos : static_cast<size_t>(kSectionBytes);
    host.memory.files[section_file(n)] = bytes.substr(start, length);
  }
  return 0;
}

// section-join of whole ranges: INFILE1's records after INFILE2's bytes,
// over a final end-of-file mark of a file that is not whole records.
inline int join_section(TestHost& host, const std::vector<std::string>& arguments) {
  const std::string from = host.memory.files[argument_value(arguments, "INFILE1")];
  std::string& to = host.memory.files[argument_value(arguments, "INFILE2")];
  if (to.size() % kRecordBytes != 0 && !to.empty() && to.back() == fw::kDosEndOfFile) to.pop_back();
  to += from.substr(0, from.size() / kRecordBytes * kRecordBytes);
  return 0;
}

}  // namespace procedures::testing
