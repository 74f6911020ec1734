#include "procedures/recovery_blocks.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "procedures/checksum.h"
#include "procedures/recovery_code.h"

namespace procedures {

namespace {

// A file of the file services, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(fw::FileSystem& fs) : fs_(fs) {}
  ~OpenFile() {
    if (handle_ >= 0) fs_.close(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int* out() { return &handle_; }
  int get() const { return handle_; }
  fw::FsStatus close() {
    fw::FsStatus status = fs_.close(handle_);
    handle_ = -1;
    return status;
  }

 private:
  fw::FileSystem& fs_;
  int handle_ = -1;
};

Status failed(const std::string& what, const std::string& name, fw::FsStatus status) {
  return Status::failure(what + " " + name + ": " + describe(status));
}

// Reads up to `want` bytes of the file into `into`, fewer only at its end.
fw::FsStatus read_full(fw::FileSystem& fs, int handle, uint8_t* into, size_t want, size_t* got) {
  *got = 0;
  while (*got < want) {
    size_t now = 0;
    fw::FsStatus status = fs.read(handle, reinterpret_cast<char*>(into) + *got, want - *got, &now);
    if (!status.ok()) return status;
    if (now == 0) break;
    *got += now;
  }
  return fw::FsStatus::success();
}

}  // namespace

Status make_recovery_blocks(Host& host, const std::vector<SectionEntry>& sections, int count,
                            std::vector<SectionEntry>* blocks, const Progress& progress) {
  fw::FileSystem& fs = host.file_system();
  const int k = static_cast<int>(sections.size());
  int64_t longest = 0;
  for (const SectionEntry& section : sections) longest = std::max(longest, section.size);

  std::vector<std::unique_ptr<OpenFile>> inputs, outputs;
  for (int n = 1; n <= k; ++n) {
    inputs.push_back(std::make_unique<OpenFile>(fs));
    if (fw::FsStatus status = fs.open_input(section_file(n), fw::Share::kDenyNone, inputs.back()->out()); !status.ok())
      return failed("cannot open", section_file(n), status);
  }
  for (int r = 1; r <= count; ++r) {
    outputs.push_back(std::make_unique<OpenFile>(fs));
    if (fw::FsStatus status = fs.create(recovery_file(r), fw::CreateMode::kEmpty, outputs.back()->out()); !status.ok())
      return failed("cannot create", recovery_file(r), status);
  }

  RecoveryCode code(k, count);
  std::vector<std::vector<uint8_t>> stripes(static_cast<size_t>(k + count), std::vector<uint8_t>(kStripeBytes));
  std::vector<uint8_t*> data, recovery;
  for (int i = 0; i < k + count; ++i) (i < k ? data : recovery).push_back(stripes[static_cast<size_t>(i)].data());
  std::vector<Sha256> section_sums(static_cast<size_t>(k)), block_sums(static_cast<size_t>(count));
  std::vector<int64_t> section_bytes(static_cast<size_t>(k), 0);

  for (int64_t done = 0; done < longest;) {
    if (host.interrupted()) return Status::failure("interrupted while the recovery blocks were made");
    const size_t length = static_cast<size_t>(std::min<int64_t>(longest - done, kStripeBytes));
    for (int i = 0; i < k; ++i) {
      size_t got = 0;
      if (fw::FsStatus status = read_full(fs, inputs[i]->get(), data[i], length, &got); !status.ok())
        return failed("cannot read", section_file(i + 1), status);
      section_sums[i].add(reinterpret_cast<const char*>(data[i]), got);
      section_bytes[i] += static_cast<int64_t>(got);
      // A shorter section counts as padded with zero bytes.
      std::fill(data[i] + got, data[i] + length, uint8_t{0});
    }
    code.encode(length, data.data(), recovery.data());
    for (int r = 0; r < count; ++r) {
      size_t written = 0;
      block_sums[r].add(reinterpret_cast<const char*>(recovery[r]), length);
      if (fw::FsStatus status =
              fs.write(outputs[r]->get(), reinterpret_cast<const char*>(recovery[r]), length, &written);
          !status.ok())
        return failed("cannot write", recovery_file(r + 1), status);
    }
    done += static_cast<int64_t>(length);
    if (progress) progress(done);
  }
  for (int i = 0; i < k; ++i) {
    // Whatever follows the recorded size makes the section another one.
    uint8_t beyond = 0;
    size_t more = 0;
    if (fw::FsStatus status = read_full(fs, inputs[i]->get(), &beyond, 1, &more); !status.ok())
      return failed("cannot read", section_file(i + 1), status);
    if (more != 0 || section_bytes[i] != sections[i].size || section_sums[i].hex() != sections[i].checksum)
      return Status::failure(section_file(i + 1) + " changed since it was divided; no recovery block was made");
  }
  blocks->clear();
  for (int r = 0; r < count; ++r) {
    if (fw::FsStatus status = outputs[r]->close(); !status.ok())
      return failed("cannot write", recovery_file(r + 1), status);
    blocks->push_back({longest, block_sums[r].hex()});
  }
  return {};
}

}  // namespace procedures
