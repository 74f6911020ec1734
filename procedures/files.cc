#include "procedures/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/files/dos_path.h"
#include "framework/files/file_system-posix.h"
#include "procedures/checksum.h"
#include "procedures/operator.h"

namespace procedures {

namespace {

constexpr size_t kBlock = 64 << 10;

// Closes a handle of the file services when it goes.
class Handle {
 public:
  explicit Handle(fw::FileSystem* fs) : fs_(fs) {}
  ~Handle() {
    if (handle_ >= 0) fs_->close(handle_);
  }
  int* out() { return &handle_; }
  int get() const { return handle_; }
  fw::FsStatus close() {
    fw::FsStatus status = fs_->close(handle_);
    handle_ = -1;
    return status;
  }

 private:
  fw::FileSystem* fs_;
  int handle_ = -1;
};

}  // namespace

bool same_host_file(const std::string& a, const std::string& b) {
  struct stat one, two;
  return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

std::string describe(fw::FsStatus status) {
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

Files::Files() : drives_(fw::drives_from_environment()), file_system_(fw::make_posix_file_system(drives_)) {}
Files::~Files() = default;

std::string Files::failure(const std::string& what, const std::string& dos_path, fw::FsStatus status) const {
  return what + " " + dos_path + ": " + describe(status);
}

std::string Files::host_path(const std::string& dos_path, std::string* problem) const {
  fw::HostRoute route;
  if (fw::route_dos_path(dos_path, drives_, &route) != 0) {
    *problem = dos_path + ": drive not mapped (no DOS_DRIVE_ variable for it)";
    return "";
  }
  return fw::host_path(route);
}

bool Files::size_of(const std::string& dos_path, int64_t* size) const {
  std::string ignored;
  std::string path = host_path(dos_path, &ignored);
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = info.st_size;
  return true;
}

bool Files::read_blocks(const std::string& dos_path, int64_t offset, int64_t length,
                        const std::function<void(const char*, size_t)>& take, std::string* problem) {
  Handle in(file_system_.get());
  if (fw::FsStatus status = file_system_->open_input(dos_path, fw::Share::kDenyNone, in.out()); !status.ok()) {
    *problem = failure("cannot open", dos_path, status);
    return false;
  }
  if (offset > 0) {
    int64_t position;
    if (fw::FsStatus status = file_system_->seek(in.get(), offset, fw::Whence::kStart, &position); !status.ok()) {
      *problem = failure("cannot read", dos_path, status);
      return false;
    }
  }
  std::vector<char> block(kBlock);
  int64_t left = length;
  while (length < 0 || left > 0) {
    // A section takes a minute to a real diskette: Ctrl-C is heard between
    // two blocks.
    if (interruption_pending()) {
      *problem = "interrupted while " + dos_path + " was read";
      return false;
    }
    size_t want = length < 0 || left > static_cast<int64_t>(kBlock) ? kBlock : static_cast<size_t>(left);
    size_t got = 0;
    if (fw::FsStatus status = file_system_->read(in.get(), block.data(), want, &got); !status.ok()) {
      *problem = failure("cannot read", dos_path, status);
      return false;
    }
    if (got == 0) break;
    take(block.data(), got);
    left -= static_cast<int64_t>(got);
  }
  if (length >= 0 && left > 0) {
    *problem = dos_path + " is shorter than expected";
    return false;
  }
  return true;
}

bool Files::checksum(const std::string& dos_path, std::string* hex, int64_t* size, std::string* problem,
                     const Progress& progress) {
  return checksum_adding(dos_path, 0, nullptr, hex, size, problem, progress);
}

bool Files::checksum_range(const std::string& dos_path, int64_t offset, int64_t length, std::string* hex,
                           std::string* problem) {
  Sha256 sum;
  if (!read_blocks(dos_path, offset, length, [&](const char* data, size_t got) { sum.add(data, got); }, problem))
    return false;
  *hex = sum.hex();
  return true;
}

bool Files::checksum_adding(const std::string& dos_path, int64_t length, Sha256* sum, std::string* hex,
                            int64_t* size, std::string* problem, const Progress& progress) {
  Sha256 own;
  int64_t done = 0;
  bool read = read_blocks(
      dos_path, 0, -1,
      [&](const char* data, size_t got) {
        own.add(data, got);
        if (int64_t left = length - done; sum && left > 0)
          sum->add(data, static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(got))));
        done += static_cast<int64_t>(got);
        if (progress) progress(done);
      },
      problem);
  if (!read) return false;
  *hex = own.hex();
  *size = done;
  return true;
}

bool Files::copy(const std::string& from, const std::string& to, int64_t padded_size, std::string* problem,
                 const Progress& progress) {
  Handle out(file_system_.get());
  if (fw::FsStatus status = file_system_->create(to, fw::CreateMode::kEmpty, out.out()); !status.ok()) {
    *problem = failure("cannot create", to, status);
    return false;
  }
  int64_t done = 0;
  fw::FsStatus write_status;
  auto put = [&](const char* data, size_t size) {
    if (!write_status.ok()) return;
    size_t written = 0;
    write_status = file_system_->write(out.get(), data, size, &written);
    done += static_cast<int64_t>(written);
    if (progress) progress(done);
  };
  if (!read_blocks(from, 0, -1, put, problem)) return false;
  std::vector<char> zeros(kBlock, '\0');
  while (write_status.ok() && done < padded_size) {
    int64_t left = padded_size - done;
    put(zeros.data(), left > static_cast<int64_t>(kBlock) ? kBlock : static_cast<size_t>(left));
  }
  if (!write_status.ok()) {
    *problem = failure("cannot write", to, write_status);
    return false;
  }
  if (fw::FsStatus status = file_system_->sync(out.get()); !status.ok()) {
    *problem = failure("cannot write", to, status);
    return false;
  }
  if (fw::FsStatus status = out.close(); !status.ok()) {
    *problem = failure("cannot write", to, status);
    return false;
  }
  return true;
}

bool Files::write_text(const std::string& dos_path, const std::string& text, std::string* problem) {
  Handle out(file_system_.get());
  fw::FsStatus status = file_system_->create(dos_path, fw::CreateMode::kEmpty, out.out());
  size_t written = 0;
  if (status.ok()) status = file_system_->write(out.get(), text.data(), text.size(), &written);
  if (status.ok()) status = file_system_->sync(out.get());
  if (status.ok()) status = out.close();
  if (!status.ok()) {
    *problem = failure("cannot write", dos_path, status);
    return false;
  }
  return true;
}

bool Files::last_byte(const std::string& dos_path, char* byte) {
  Handle in(file_system_.get());
  int64_t position = 0;
  size_t got = 0;
  fw::FsStatus status = file_system_->open_input(dos_path, fw::Share::kDenyNone, in.out());
  if (status.ok()) status = file_system_->seek(in.get(), -1, fw::Whence::kEnd, &position);
  if (status.ok()) status = file_system_->read(in.get(), byte, 1, &got);
  return status.ok() && got == 1;
}

bool Files::read_text(const std::string& dos_path, std::string* text, std::string* problem) {
  text->clear();
  constexpr size_t kMost = 1 << 20;
  bool too_large = false;
  bool read = read_blocks(
      dos_path, 0, -1,
      [&](const char* data, size_t got) {
        if (text->size() + got > kMost) too_large = true;
        if (!too_large) text->append(data, got);
      },
      problem);
  if (read && too_large) *problem = dos_path + " is larger than " + std::to_string(kMost) + " bytes";
  return read && !too_large;
}

bool Files::verify(const std::string& original, const std::string& copy, std::string* problem,
                   const Progress& progress) {
  // What was written may still be in the host's cache; dropping the cached
  // pages makes the reads below come from the medium.
  std::string host = host_path(copy, problem);
  if (host.empty()) return false;
  if (int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  Handle in(file_system_.get());
  if (fw::FsStatus status = file_system_->open_input(copy, fw::Share::kDenyNone, in.out()); !status.ok()) {
    *problem = failure("cannot read back", copy, status);
    return false;
  }
  std::vector<char> back(kBlock);
  int64_t done = 0;
  bool same = true;
  fw::FsStatus read_status;
  bool read = read_blocks(
      original, 0, -1,
      [&](const char* data, size_t size) {
        if (!same || !read_status.ok()) return;
        size_t got = 0;
        read_status = file_system_->read(in.get(), back.data(), size, &got);
        if (read_status.ok() && (got != size || std::memcmp(back.data(), data, size) != 0)) same = false;
        done += static_cast<int64_t>(got);
        if (progress) progress(done);
      },
      problem);
  if (!read) return false;
  if (!read_status.ok()) {
    *problem = failure("cannot read back", copy, read_status);
    return false;
  }
  size_t extra = 0;
  if (same) {
    char byte;
    read_status = file_system_->read(in.get(), &byte, 1, &extra);
  }
  if (!same || extra != 0) {
    *problem = copy + " read back differs from what was written";
    return false;
  }
  return true;
}

bool Files::truncate(const std::string& dos_path, int64_t size, std::string* problem) {
  Handle file(file_system_.get());
  fw::FsStatus status = file_system_->open_update(dos_path, file.out());
  if (status.ok()) status = file_system_->truncate(file.get(), size);
  if (status.ok()) status = file_system_->sync(file.get());
  if (status.ok()) status = file.close();
  if (!status.ok()) {
    *problem = failure("cannot cut", dos_path, status);
    return false;
  }
  return true;
}

bool Files::append(const std::string& dos_path, const std::string& bytes, std::string* problem) {
  Handle file(file_system_.get());
  int64_t end = 0;
  size_t written = 0;
  fw::FsStatus status = file_system_->open_update(dos_path, file.out());
  if (status.ok()) status = file_system_->seek(file.get(), 0, fw::Whence::kEnd, &end);
  if (status.ok()) status = file_system_->write(file.get(), bytes.data(), bytes.size(), &written);
  if (status.ok()) status = file_system_->sync(file.get());
  if (status.ok()) status = file.close();
  if (!status.ok()) {
    *problem = failure("cannot write", dos_path, status);
    return false;
  }
  return true;
}

bool Files::remove(const std::string& dos_path) {
  std::string ignored;
  std::string path = host_path(dos_path, &ignored);
  return !path.empty() && unlink(path.c_str()) == 0;
}

}  // namespace procedures
