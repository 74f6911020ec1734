// The usage of a framework program, built from its file table: kept apart
// from the answer itself, so that a command that is no framework program
// links the answer without the record and display files.
#include "framework/main/standard_options.h"

#include "framework/cycle/file.h"
#include "framework/files/record_file.h"
#include "framework/screen/display_file.h"

namespace fw {

namespace {

std::string_view use_text(const File& file) {
  if (dynamic_cast<const DisplayFile*>(&file)) return "the screen, from its format file";
  const auto* record_file = dynamic_cast<const RecordFile*>(&file);
  if (!record_file) return "";
  switch (record_file->use()) {
    case FileUse::kInput: return "input, must exist";
    case FileUse::kPrimaryInput: return "input read record by record, must exist";
    case FileUse::kOutput: return "output, created or emptied";
    case FileUse::kExtend: return "output, extended (created when missing)";
  }
  return "";
}

}  // namespace

std::string program_usage(std::string_view name, const std::vector<File*>& files) {
  std::string usage = "Usage: " + std::string(name) + " [NAME=VALUE]...\n\nFiles:\n";
  for (const File* file : files) {
    std::string line = "  " + file->name();
    line.resize(12, ' ');
    usage += line + std::string(use_text(*file));
    if (dynamic_cast<const DisplayFile*>(file)) usage += " " + file->name() + ".FMT (no assignment)";
    usage += "\n";
  }
  usage +=
      "\nNAME=VALUE binds the file NAME to the DOS path VALUE (A:\\DIR\\FILE.EXT; a drive\n"
      "letter X: is the directory in $DOS_DRIVE_X), separated by blanks or commas. A\n"
      "file without an assignment is NAME.DAT in the current directory; a value\n"
      "without an extension gets .DAT.\n\nSee man 1 " +
      std::string(name) + " for the halts, the exit status and examples.\n";
  return usage;
}

}  // namespace fw
