// A small tmpfs mounted on a directory of a scratch directory for the life
// of the object, standing for a medium that fills up; read_only()
// write-protects it. Mounting needs root and a kernel that lets this
// process mount; tests skip where it cannot.
#pragma once

#include <sys/mount.h>

#include <string>

#include "tests/support/scratch.h"

namespace e2e {

class SmallMedium {
 public:
  SmallMedium(const Scratch& scratch, const std::string& name, const std::string& size)
      : dir_(scratch.path(name)), size_(size) {
    scratch.make_dir(name);
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, ("size=" + size_).c_str()) == 0;
  }
  ~SmallMedium() { eject(); }
  bool mounted() const { return mounted_; }
  bool read_only() {
    return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, ("size=" + size_).c_str()) == 0;
  }
  // Takes the medium away: the directory is a plain one again.
  void eject() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::string dir_;
  std::string size_;
  bool mounted_ = false;
};

#define REQUIRE_MOUNTED(medium) \
  if (!(medium).mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here"

}  // namespace e2e
