// Whose words a procedure's lines are in. A procedure run from a command
// file speaks to that file's operator, who knows the job record beside
// each section by that name. A job's operator never sees a command file:
// to them it is the checksum record a diskette carries, and the job hands
// its wording to the procedures it calls, so each line is said in the
// operator's words where it is made, its own files by the names the
// operator knows them by.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "procedures/job_record.h"

namespace procedures {

struct Wording {
  bool for_job = false;
  // The operator's name of each file the procedures know by its DOS name
  // (the job's stand-in in its private folder for the operator's file).
  std::vector<std::pair<std::string, std::string>> names;

  void name_file(std::string dos_name, std::string own_name) {
    if (!dos_name.empty() && dos_name != own_name) names.emplace_back(std::move(dos_name), std::move(own_name));
  }
  // The file at `dos_path` as the operator knows it; a DOS path may end
  // with the dot of an empty extension, which stays.
  std::string file(const std::string& dos_path) const {
    for (const auto& [dos_name, own_name] : names) {
      if (dos_path == dos_name) return own_name;
      if (dos_path == dos_name + ".") return own_name + ".";
    }
    return dos_path;
  }

  // The record beside each section: "job record" or "checksum record".
  const char* record() const { return for_job ? "checksum record" : "job record"; }
  // "its job record says" beside a section's size.
  std::string record_says() const { return for_job ? "the section's checksum record says" : "its job record says"; }
  // The end of "its checksum differs from ...": the job record's, or the
  // one recorded on the diskette.
  std::string recorded_checksum(const std::string& record_path) const {
    if (for_job)
      for (int n = 1; n <= kMostSections; ++n)
        if (record_path == "A:\\" + section_file(n, "JOB")) return "the one recorded on the diskette";
    return "the one in " + record_path;
  }
  std::string own_record_checksum() const { return for_job ? "the one recorded on the diskette" : "its job record's"; }
  // "than the job record": the record a checksum file is compared with.
  std::string the_record() const { return for_job ? "the section's checksum record" : "the job record"; }
};

// What a job's own steps say, of files the operator names themselves.
inline const Wording kJobWording{true, {}};

}  // namespace procedures
