/*
 * Reads, sums, copies and writes files by DOS path, and turns a failed host status into a Status
 * that names the file. Content is read through read_blocks, which hands blocks to a callback; its
 * callers differ in what the callback does with them: add to a sum, append to a string or write to
 * another file. Only last_byte reads for itself. The writers go on to sync and close only while no
 * step has failed, so the first failed write step is the one reported. The object keeps just the
 * host and the wording between calls.
 */
#include "procedures/files.h"

#include <algorithm>
#include <vector>

#include "procedures/checksum.h"
#include "procedures/open_handle.h"

namespace procedures {

namespace {

// 65536 bytes: the size of the read buffer and the largest run of padding zeros, and so also the
// most that is read between two looks at the interrupt.
constexpr size_t kBlock = 64 << 10;

// Adds to each tap's sum its part of the block read at byte `at` of the file.
void feed(const std::vector<DosFiles::Tap>& taps, int64_t at, const char* data, size_t size) {
  // Both ends are exclusive. A tap at 70000 of length 100000 gets 61072 bytes from the block at
  // 65536 (70000 to 131072) and the other 38928 from the next one (131072 to 170000).
  const int64_t end = at + static_cast<int64_t>(size);
  for (const DosFiles::Tap& tap : taps) {
    int64_t start = std::max(at, tap.offset), stop = std::min(end, tap.offset + tap.length);
    // A tap wholly before or after the block has stop at or below start; the test also keeps a
    // negative difference from becoming a huge size_t.
    if (start < stop) tap.sum->add(data + (start - at), static_cast<size_t>(stop - start));
  }
}

}  // namespace

std::string describe(fw::FsStatus status) {
  // The host's own error goes first because it is the most exact; the DOS code is consulted only
  // when there is neither a host error nor a critical one.
  if (status.host_error != 0) return status.text();
  if (status.critical) return "device error (write-protected or missing medium, or an I/O error)";
  switch (status.error) {
    case fw::dos::kFileNotFound: return "file not found";
    case fw::dos::kPathNotFound: return "folder not found";
    case fw::dos::kAccessDenied: return "access denied";
    case fw::dos::kInvalidDrive: return "drive not mapped (no DOS_DRIVE_ variable for it)";
    case fw::dos::kSharingViolation:
    case fw::dos::kLockViolation: return "in use by another program";
    case fw::dos::kFailOnCriticalError: return "device error (write-protected or missing medium, or an I/O error)";
    default: return "the medium failed or is full";
  }
}

Status DosFiles::failure(const std::string& what, const std::string& dos_path, fw::FsStatus status) {
  // The file by the name its reader knows, the host path where it truly is.
  std::string host;
  const std::string name = wording_.file(dos_path);
  // The host path is added only when the drive is mapped and the path differs from the DOS path;
  // otherwise the name stands alone.
  std::string where = host_.host_path(dos_path, &host).ok() && host != dos_path ? name + " (" + host + ")" : name;
  return Status::failure(what + " " + where + ": " + describe(status)).behind(status.host_error);
}

Status DosFiles::host_path(const std::string& dos_path, std::string* path) {
  if (!host_.host_path(dos_path, path).ok())
    return Status::failure(wording_.file(dos_path) + ": drive not mapped (no DOS_DRIVE_ variable for it)");
  return {};
}

Status DosFiles::find(const std::string& dos_path, bool* found, int64_t* size) {
  FileFacts facts;
  fw::FsStatus status = host_.facts(dos_path, &facts);
  *found = status.ok() && facts.regular;
  // Size is written only for a regular file, so a caller must look at found before using it.
  if (*found) *size = facts.size;
  // Nothing there is an answer and not a failure, and a missing folder counts the same as a
  // missing file.
  if (status.ok() || status.error == fw::dos::kFileNotFound || status.error == fw::dos::kPathNotFound) return {};
  return failure("cannot examine", dos_path, status);
}

bool DosFiles::same_file(const std::string& a, const std::string& b) {
  FileFacts one, two;
  // False also when either path cannot be examined, so it does not prove that the two are
  // different files.
  return host_.facts(a, &one).ok() && host_.facts(b, &two).ok() && one.same_file(two);
}

// Blocks already handed to take are not recalled when a later read fails, so callers must set
// their results only after an ok status.
Status DosFiles::read_blocks(const std::string& dos_path, int64_t offset, int64_t length,
                             const std::function<void(const char*, size_t)>& take, bool at_most) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle in(fs);
  // A diskette is foreign input: its files are never read through a link.
  const bool on_diskette = dos_path.size() >= 2 && (dos_path[0] == 'A' || dos_path[0] == 'a') && dos_path[1] == ':';
  // The text of the path decides: A:\X goes through open_foreign, C:\X or a name without a drive
  // through open_input.
  if (fw::FsStatus status = on_diskette ? host_.open_foreign(dos_path, in.out())
                                        : fs.open_input(dos_path, fw::Share::kDenyNone, in.out());
      !status.ok())
    return failure("cannot open", dos_path, status);
  if (offset > 0) {
    int64_t position;
    if (fw::FsStatus status = fs.seek(in.get(), offset, fw::Whence::kStart, &position); !status.ok())
      return failure("cannot read", dos_path, status);
  }
  std::vector<char> block(kBlock);
  int64_t left = length;
  // With a negative length left only sinks further below zero, so the loop then ends at the end of
  // the file, on an interrupt or on a failure.
  while (length < 0 || left > 0) {
    // A section takes a minute to a real diskette: Ctrl-C is heard between
    // two blocks.
    if (host_.interrupted()) return Status::failure("interrupted while " + wording_.file(dos_path) + " was read");
    // A length of 100000 asks for 65536 bytes and then 34464. The test for a negative length comes
    // first, so left is never cast to size_t while negative.
    size_t want = length < 0 || left > static_cast<int64_t>(kBlock) ? kBlock : static_cast<size_t>(left);
    size_t got = 0;
    if (fw::FsStatus status = fs.read(in.get(), block.data(), want, &got); !status.ok())
      return failure("cannot read", dos_path, status);
    // Only a read of no bytes means the end; a short read is merely counted and the loop asks
    // again.
    if (got == 0) break;
    take(block.data(), got);
    left -= static_cast<int64_t>(got);
  }
  if (length >= 0 && left > 0 && !at_most)
    return Status::failure(wording_.file(dos_path) + " is shorter than expected");
  return {};
}

Status DosFiles::checksum(const std::string& dos_path, std::string* hex, int64_t* size, const Progress& progress) {
  // The null sum switches off the second sum, so length 0 has no part in the result.
  return checksum_adding(dos_path, 0, nullptr, hex, size, progress);
}

Status DosFiles::checksum_range(const std::string& dos_path, int64_t offset, int64_t length, std::string* hex) {
  Sha256 sum;
  Status read = read_blocks(dos_path, offset, length, [&](const char* data, size_t got) { sum.add(data, got); });
  if (read.ok()) *hex = sum.hex();
  return read;
}

Status DosFiles::checksum_adding(const std::string& dos_path, int64_t length, Sha256* sum, std::string* hex,
                                 int64_t* size, const Progress& progress) {
  Sha256 own;
  int64_t done = 0;
  Status read = read_blocks(dos_path, 0, -1, [&](const char* data, size_t got) {
    own.add(data, got);
    // Here done is still the count before this block. With a length of 100000 the first 65536
    // bytes go in whole, then at most 34464 of the next block, then nothing.
    if (int64_t left = length - done; sum && left > 0)
      sum->add(data, static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(got))));
    done += static_cast<int64_t>(got);
    if (progress) progress(done);
  });
  // On failure hex and size stay untouched, but sum may already hold part of the file and must not
  // be used.
  if (!read.ok()) return read;
  *hex = own.hex();
  *size = done;
  return {};
}

Status DosFiles::copy(const std::string& from, const std::string& to, int64_t padded_size, const Progress& progress,
                      Sync sync, Sha256* read_sum) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle out(fs);
  // The target is emptied before the source is opened, so the two must not be the same file; a
  // failed read leaves the target behind, empty or partly written.
  if (fw::FsStatus status = fs.create(to, fw::CreateMode::kEmpty, out.out()); !status.ok())
    return failure("cannot create", to, status);
  int64_t done = 0;
  fw::FsStatus write_status;
  auto put = [&](const char* data, size_t size) {
    // The callback cannot stop read_blocks, so after a failed write the remaining blocks are read
    // but no longer written.
    if (!write_status.ok()) return;
    size_t written = 0;
    write_status = fs.write(out.get(), data, size, &written);
    done += static_cast<int64_t>(written);
    if (progress) progress(done);
  };
  // Padding goes straight to put and so never enters read_sum, which covers the source's bytes
  // alone.
  auto take = [&](const char* data, size_t size) {
    if (read_sum) read_sum->add(data, size);
    put(data, size);
  };
  if (Status read = read_blocks(from, 0, -1, take); !read.ok()) return read;
  std::vector<char> zeros(kBlock, '\0');
  // 100000 bytes padded to 200000 get 65536 zeros and then 34464. A padded_size at or below the
  // bytes copied adds nothing and cuts nothing.
  while (write_status.ok() && done < padded_size) {
    int64_t left = padded_size - done;
    put(zeros.data(), left > static_cast<int64_t>(kBlock) ? kBlock : static_cast<size_t>(left));
  }
  // The sync needs the handle still open, so it precedes the close; the close's own status counts
  // too, since a write can fail as late as that.
  if (write_status.ok() && sync == Sync::kOnClose) write_status = fs.sync(out.get());
  if (write_status.ok()) write_status = out.close();
  if (!write_status.ok()) return failure("cannot write", to, write_status);
  return {};
}

Status DosFiles::copy_tapped(const std::string& from, const std::string& to, const std::vector<Tap>& taps,
                             std::string* hex, int64_t* size, bool* made, const Progress& progress) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle out(fs);
  *made = false;
  if (fw::FsStatus status = fs.create(to, fw::CreateMode::kNew, out.out()); !status.ok())
    return failure("cannot create", to, status);
  *made = true;
  Sha256 own;
  int64_t done = 0;
  fw::FsStatus write_status;
  Status read = read_blocks(from, 0, -1, [&](const char* data, size_t got) {
    // After a failed write the sums stop as well, so the taps' sums are incomplete whenever this
    // method fails.
    if (!write_status.ok()) return;
    own.add(data, got);
    // Must come before done is advanced, because done is the file position of this block's first
    // byte.
    feed(taps, done, data, got);
    size_t written = 0;
    write_status = fs.write(out.get(), data, got, &written);
    done += static_cast<int64_t>(got);
    if (progress) progress(done);
  });
  // From here on a failure leaves made true, which tells the caller that there is a partial file
  // to remove.
  if (!read.ok()) return read;
  if (write_status.ok()) write_status = out.close();
  if (!write_status.ok()) return failure("cannot write", to, write_status);
  *hex = own.hex();
  *size = done;
  return {};
}

Status DosFiles::read_at_most(const std::string& dos_path, int64_t most, std::string* text) {
  text->clear();
  // One byte more than allowed shows the excess without reading it all: with most 1000, a file of
  // 5000 bytes yields 1001 and fails, one of 1000 passes. The final true lets a shorter file pass.
  Status read = read_blocks(
      dos_path, 0, most + 1, [&](const char* data, size_t got) { text->append(data, got); }, true);
  if (read.ok() && static_cast<int64_t>(text->size()) > most)
    return Status::failure(wording_.file(dos_path) + " is larger than " + std::to_string(most) + " bytes");
  return read;
}

Status DosFiles::write_text(const std::string& dos_path, const std::string& text, Sync sync) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle out(fs);
  fw::FsStatus status = fs.create(dos_path, fw::CreateMode::kEmpty, out.out());
  size_t written = 0;
  if (status.ok()) status = fs.write(out.get(), text.data(), text.size(), &written);
  if (status.ok() && sync == Sync::kOnClose) status = fs.sync(out.get());
  if (status.ok()) status = out.close();
  if (!status.ok()) return failure("cannot write", dos_path, status);
  return {};
}

bool DosFiles::last_byte(const std::string& dos_path, char* byte) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle in(fs);
  int64_t position = 0;
  size_t got = 0;
  fw::FsStatus status = fs.open_input(dos_path, fw::Share::kDenyNone, in.out());
  if (status.ok()) status = fs.seek(in.get(), -1, fw::Whence::kEnd, &position);
  if (status.ok()) status = fs.read(in.get(), byte, 1, &got);
  // False covers a failure as well as no byte read; byte has a meaning only when this is true.
  return status.ok() && got == 1;
}

Status DosFiles::read_text(const std::string& dos_path, std::string* text) {
  text->clear();
  constexpr size_t kMost = 1 << 20;
  bool too_large = false;
  Status read = read_blocks(dos_path, 0, -1, [&](const char* data, size_t got) {
    // The flag stays set once raised, so a smaller later block cannot be appended after a gap. The
    // file is still read to its end, only no longer kept.
    if (text->size() + got > kMost) too_large = true;
    if (!too_large) text->append(data, got);
  });
  if (read.ok() && too_large)
    return Status::failure(wording_.file(dos_path) + " is larger than " + std::to_string(kMost) + " bytes");
  return read;
}

Status DosFiles::checksum_from_medium(const std::string& dos_path, std::string* hex, int64_t* size,
                                      const Progress& progress) {
  // The drop must come before the read, which could otherwise be answered from the host's cache
  // and prove nothing about the medium.
  if (fw::FsStatus dropped = host_.drop_cached(dos_path); !dropped.ok())
    return failure("cannot read back from the medium", dos_path, dropped);
  return checksum(dos_path, hex, size, progress);
}

Status DosFiles::text_from_medium(const std::string& dos_path, std::string* text) {
  if (fw::FsStatus dropped = host_.drop_cached(dos_path); !dropped.ok())
    return failure("cannot read back from the medium", dos_path, dropped);
  return read_text(dos_path, text);
}

Status DosFiles::truncate(const std::string& dos_path, int64_t size) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle file(fs);
  fw::FsStatus status = fs.open_update(dos_path, file.out());
  // Unlike copy and write_text there is no choice of a later sync here: the new length is synced
  // before the close.
  if (status.ok()) status = fs.truncate(file.get(), size);
  if (status.ok()) status = fs.sync(file.get());
  if (status.ok()) status = file.close();
  if (!status.ok()) return failure("cannot cut", dos_path, status);
  return {};
}

Status DosFiles::append(const std::string& dos_path, const std::string& bytes) {
  fw::FileSystem& fs = host_.file_system();
  OpenHandle file(fs);
  int64_t end = 0;
  size_t written = 0;
  fw::FsStatus status = fs.open_update(dos_path, file.out());
  // The seek puts the write after the existing content; end merely receives the position and is
  // not used further.
  if (status.ok()) status = fs.seek(file.get(), 0, fw::Whence::kEnd, &end);
  if (status.ok()) status = fs.write(file.get(), bytes.data(), bytes.size(), &written);
  if (status.ok()) status = fs.sync(file.get());
  if (status.ok()) status = file.close();
  if (!status.ok()) return failure("cannot write", dos_path, status);
  return {};
}

// False does not tell a file that was not there from one that could not be removed.
bool DosFiles::remove(const std::string& dos_path) { return host_.remove(dos_path).ok(); }

}  // namespace procedures
