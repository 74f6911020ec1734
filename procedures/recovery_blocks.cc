/*
 * Computes recovery blocks from the sections of a divided file, and rebuilds lost sections from
 * the blocks that remain. Both ways work stripe by stripe: one buffer per block, all at the same
 * position, passes through a RecoveryCode, so memory does not grow with the file. Blocks count
 * from 0, sections first and recovery blocks after them, while section and recovery file numbers
 * count from 1. Checksums are gathered during the pass and compared after it, so output files may
 * already hold data when a failure is returned; only success vouches for them.
 */
#include "procedures/recovery_blocks.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "procedures/checksum.h"
#include "procedures/open_handle.h"
#include "procedures/recovery_code.h"

namespace procedures {

namespace {

Status failed(const std::string& what, const std::string& name, fw::FsStatus status) {
  return Status::failure(what + " " + name + ": " + describe(status));
}

// Reads up to `want` bytes of the file into `into`, fewer only at its end.
fw::FsStatus read_full(fw::FileSystem& fs, int handle, uint8_t* into, size_t want, size_t* got) {
  *got = 0;
  // One short read does not mean the end of the file, so reading goes on until `want` is met or a
  // read gives 0 bytes. A `want` of 0 succeeds without reading.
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

// Entry i of `sections` must describe section_file(i + 1), in order. *blocks keeps its old
// contents until every section has matched its record; recovery files may be left partly written
// by an earlier failure.
Status make_recovery_blocks(DriveHost& host, const std::vector<SectionEntry>& sections, int count,
                            std::vector<SectionEntry>* blocks, const Progress& progress) {
  fw::FileSystem& fs = host.file_system();
  const int k = static_cast<int>(sections.size());
  int64_t longest = 0;
  for (const SectionEntry& section : sections) longest = std::max(longest, section.size);

  std::vector<std::unique_ptr<OpenHandle>> inputs, outputs;
  for (int n = 1; n <= k; ++n) {
    inputs.push_back(std::make_unique<OpenHandle>(fs));
    if (fw::FsStatus status = fs.open_input(section_file(n), fw::Share::kDenyNone, inputs.back()->out()); !status.ok())
      return failed("cannot open", section_file(n), status);
  }
  // Outputs are created only once every section is open, so a missing section fails before any
  // recovery file is touched.
  for (int r = 1; r <= count; ++r) {
    outputs.push_back(std::make_unique<OpenHandle>(fs));
    if (fw::FsStatus status = fs.create(recovery_file(r), fw::CreateMode::kEmpty, outputs.back()->out()); !status.ok())
      return failed("cannot create", recovery_file(r), status);
  }

  RecoveryCode code(k, count);
  // With 3 sections and a count of 2, buffers 0 to 2 take section data and 3 and 4 take recovery
  // bytes. The raw pointers taken below hold only while `stripes` is not resized.
  std::vector<std::vector<uint8_t>> stripes(static_cast<size_t>(k + count), std::vector<uint8_t>(kStripeBytes));
  std::vector<uint8_t*> data, recovery;
  for (int i = 0; i < k + count; ++i) (i < k ? data : recovery).push_back(stripes[static_cast<size_t>(i)].data());
  std::vector<Sha256> section_sums(static_cast<size_t>(k)), block_sums(static_cast<size_t>(count));
  std::vector<int64_t> section_bytes(static_cast<size_t>(k), 0);

  // When all sections are empty the loop does not run, and the recovery files stay empty with the
  // checksum of no bytes.
  for (int64_t done = 0; done < longest;) {
    if (host.interrupted()) return Status::failure("interrupted while the recovery blocks were made");
    const size_t length = static_cast<size_t>(std::min<int64_t>(longest - done, kStripeBytes));
    for (int i = 0; i < k; ++i) {
      size_t got = 0;
      if (fw::FsStatus status = read_full(fs, inputs[i]->get(), data[i], length, &got); !status.ok())
        return failed("cannot read", section_file(i + 1), status);
      // The sum takes the bytes read and not the padding, because the recorded checksum is of the
      // section alone.
      section_sums[i].add(reinterpret_cast<const char*>(data[i]), got);
      section_bytes[i] += static_cast<int64_t>(got);
      // A shorter section counts as padded with zero bytes.
      std::fill(data[i] + got, data[i] + length, uint8_t{0});
    }
    code.encode(length, data.data(), recovery.data());
    for (int r = 0; r < count; ++r) {
      size_t written = 0;
      // A recovery block is summed and written over the full length, padding included, so each is
      // as long as the longest section.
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
    // The loop stops at the longest recorded size. If that is 100, a section recorded as 60 that
    // has grown to 70 shows in its byte count, but one grown from 100 to 101 shows only through
    // the extra byte read here.
    if (more != 0 || section_bytes[i] != sections[i].size || section_sums[i].hex() != sections[i].checksum)
      return Status::failure(section_file(i + 1) + " changed since it was divided; no recovery block was made");
  }
  blocks->clear();
  for (int r = 0; r < count; ++r) {
    // Closing is checked as well, since a write can fail as late as that; a block is listed only
    // after its file has closed well.
    if (fw::FsStatus status = outputs[r]->close(); !status.ok())
      return failed("cannot write", recovery_file(r + 1), status);
    blocks->push_back({longest, block_sums[r].hex()});
  }
  return {};
}

namespace {

// With 5 sections, block 4 is section 5 and block 5 is recovery block 1.
std::string name_of(const JobRecord& job, int block) {
  const int k = static_cast<int>(job.sections.size());
  return block < k ? section_file(block + 1) : recovery_file(block - k + 1);
}

}  // namespace

// `lost` holds section numbers from 1, and outputs[o] is the path that receives section lost[o].
// The blocks in `at_hand` are used by pointer throughout, so the list must stay unchanged during
// the call.
Status rebuild_sections(DriveHost& host, const JobRecord& job, const std::vector<BlockAtHand>& at_hand,
                        const std::vector<int>& lost, const std::vector<std::string>& outputs, const Progress& progress,
                        const Wording& wording) {
  fw::FileSystem& fs = host.file_system();
  const int k = static_cast<int>(job.sections.size()), m = job.recovery_count;
  int64_t longest = 0;
  for (const SectionEntry& section : job.sections) longest = std::max(longest, section.size);
  if (m < 1 || m > kMostRecoveryBlocks || outputs.size() != lost.size())
    return Status::failure("no recovery block can rebuild a section of " + job.file_name);
  // Each number is compared with those before it, so {2, 3, 2} is refused at its third entry. A
  // repeat would leave an output empty, because a rebuilt block is sent to one output only.
  for (size_t i = 0; i < lost.size(); ++i)
    if (lost[i] < 1 || lost[i] > k || std::count(lost.begin(), lost.begin() + static_cast<long>(i), lost[i]) != 0)
      return Status::failure(job.file_name + " has no section " + std::to_string(lost[i]) + " to rebuild");

  // What the code takes as lost is every block not at hand; it reads k of
  // those at hand and gives back the others, of which the sections asked
  // for are kept.
  std::vector<const BlockAtHand*> by_block(static_cast<size_t>(k + m), nullptr);
  // Block numbers out of range are passed over, and of two entries for one block the later is
  // used.
  for (const BlockAtHand& block : at_hand)
    if (block.block >= 0 && block.block < k + m) by_block[static_cast<size_t>(block.block)] = &block;
  // A section asked for counts as lost even when a copy of it is at hand, so that copy is never
  // read.
  for (int section : lost)
    if (section >= 1 && section <= k) by_block[static_cast<size_t>(section - 1)] = nullptr;
  std::vector<int> missing;
  for (int block = 0; block < k + m; ++block)
    if (!by_block[static_cast<size_t>(block)]) missing.push_back(block);
  RecoveryCode code(k, m);
  // The plan comes before survivors() and lost() are used, and before any file is opened, so a
  // rebuild that cannot succeed leaves the outputs untouched.
  if (!code.plan_rebuild(missing)) {
    int sections_missing = 0;
    for (int block : missing) sections_missing += block < k ? 1 : 0;
    // With 5 sections, 2 recovery blocks and blocks 1, 3 and 6 missing, two sections are lost and
    // 2 - (3 - 2) = 1 recovery block is at hand.
    const int recovery_at_hand = m - (static_cast<int>(missing.size()) - sections_missing);
    return Status::failure(job.file_name + " cannot be rebuilt: " + std::to_string(sections_missing) + " lost, " +
                           std::to_string(recovery_at_hand) +
                           (recovery_at_hand == 1 ? " recovery block" : " recovery blocks"));
  }

  std::vector<std::unique_ptr<OpenHandle>> inputs, written;
  // inputs[i] belongs to survivors()[i]; the buffers, sums and byte counts below keep this same
  // order.
  for (int block : code.survivors()) {
    inputs.push_back(std::make_unique<OpenHandle>(fs));
    const std::string& path = by_block[static_cast<size_t>(block)]->dos_path;
    if (fw::FsStatus status = fs.open_input(path, fw::Share::kDenyNone, inputs.back()->out()); !status.ok())
      return failed("cannot open", path, status);
    int64_t position = 0;
    // A section inside a larger file starts at its offset there; a block at offset 0 is read from
    // where the file opens.
    if (const int64_t offset = by_block[static_cast<size_t>(block)]->offset; offset > 0)
      if (fw::FsStatus status = fs.seek(inputs.back()->get(), offset, fw::Whence::kStart, &position); !status.ok())
        return failed("cannot read", path, status);
  }
  // Where each block that the code gives back goes: the output of a
  // section asked for, else nowhere.
  std::vector<int> output_of(code.lost().size(), -1);
  // The code counts blocks from 0 and `lost` counts from 1. If the code gives back blocks 1 and 3
  // and `lost` is {4}, output_of becomes {-1, 0}.
  for (size_t i = 0; i < code.lost().size(); ++i)
    for (size_t o = 0; o < lost.size(); ++o)
      if (code.lost()[i] == lost[o] - 1) output_of[i] = static_cast<int>(o);
  for (const std::string& path : outputs) {
    written.push_back(std::make_unique<OpenHandle>(fs));
    if (fw::FsStatus status = fs.create(path, fw::CreateMode::kEmpty, written.back()->out()); !status.ok())
      return failed("cannot create", path, status);
  }

  const size_t survivors = code.survivors().size(), given = code.lost().size();
  std::vector<std::vector<uint8_t>> stripes(survivors + given, std::vector<uint8_t>(kStripeBytes));
  std::vector<uint8_t*> in, out;
  for (size_t i = 0; i < survivors + given; ++i) (i < survivors ? in : out).push_back(stripes[i].data());
  std::vector<Sha256> read_sums(survivors), rebuilt_sums(lost.size());
  std::vector<int64_t> read_bytes(survivors, 0);
  for (int64_t done = 0; done < longest;) {
    if (host.interrupted()) return Status::failure("interrupted while sections were rebuilt");
    const size_t length = static_cast<size_t>(std::min<int64_t>(longest - done, kStripeBytes));
    for (size_t i = 0; i < survivors; ++i) {
      // For a block of one and a half stripes, `want` is a full stripe, then half, then 0. A file
      // that ends early gives less than `want`, which leaves read_bytes short for the check after
      // the loop.
      size_t got = 0;
      const BlockAtHand& block = *by_block[static_cast<size_t>(code.survivors()[i])];
      // No further than the block's recorded size: past it is padding, or
      // the next section of the file it is read from.
      const size_t want = static_cast<size_t>(
          std::clamp<int64_t>(block.expected.size - read_bytes[i], 0, static_cast<int64_t>(length)));
      if (fw::FsStatus status = read_full(fs, inputs[i]->get(), in[i], want, &got); !status.ok())
        return failed("cannot read", block.dos_path, status);
      read_sums[i].add(reinterpret_cast<const char*>(in[i]), got);
      read_bytes[i] += static_cast<int64_t>(got);
      // The buffer still holds the stripe before, so the rest must be zeroed to match the padding
      // used when the recovery blocks were made.
      std::fill(in[i] + got, in[i] + length, uint8_t{0});
    }
    code.rebuild(length, in.data(), out.data());
    for (size_t i = 0; i < given; ++i) {
      if (output_of[i] < 0) continue;
      const size_t o = static_cast<size_t>(output_of[i]);
      // A rebuilt section is cut back to its recorded size: the rest of its
      // block is the zero padding of a shorter section.
      const int64_t size = job.sections[static_cast<size_t>(lost[o] - 1)].size;
      // With a size of 70 and stripes of 50, `keep` is 50, then 20, then 0 for any stripe after
      // that, so the output ends at its recorded size.
      const size_t keep = static_cast<size_t>(std::clamp<int64_t>(size - done, 0, static_cast<int64_t>(length)));
      size_t put = 0;
      rebuilt_sums[o].add(reinterpret_cast<const char*>(out[i]), keep);
      if (keep == 0) continue;
      if (fw::FsStatus status = fs.write(written[o]->get(), reinterpret_cast<const char*>(out[i]), keep, &put);
          !status.ok())
        return failed("cannot write", outputs[o], status);
    }
    done += static_cast<int64_t>(length);
    if (progress) progress(done);
  }
  // The blocks read are checked before the rebuilt sections, so that a changed input is named
  // itself instead of showing up as a wrong result.
  for (size_t i = 0; i < survivors; ++i) {
    const BlockAtHand& block = *by_block[static_cast<size_t>(code.survivors()[i])];
    // A block of its own file ends with it; one inside a larger file (a
    // section joined) is read to its recorded size alone.
    uint8_t beyond = 0;
    size_t more = 0;
    if (!block.in_larger_file)
      if (fw::FsStatus status = read_full(fs, inputs[i]->get(), &beyond, 1, &more); !status.ok())
        return failed("cannot read", block.dos_path, status);
    if (more != 0 || read_bytes[i] != block.expected.size || read_sums[i].hex() != block.expected.checksum)
      return Status::failure(name_of(job, block.block) + " (" + block.dos_path + ") is not what " +
                             wording.record_says() + "; nothing was rebuilt from it");
  }
  // The blocks read have matched their records by now, so a difference here means that they do not
  // belong together. The sum is of the bytes handed to the file system; the output is not read
  // back.
  for (size_t o = 0; o < lost.size(); ++o) {
    if (fw::FsStatus status = written[o]->close(); !status.ok()) return failed("cannot write", outputs[o], status);
    if (rebuilt_sums[o].hex() != job.sections[static_cast<size_t>(lost[o] - 1)].checksum)
      return Status::failure("the rebuilt " + section_file(lost[o]) + " does not match the checksum of its " +
                             wording.record() + "; a recovery block is not of this job");
  }
  return {};
}

}  // namespace procedures
