// What the diskette in drive A: holds of a divide job, as its job records
// tell it, for a tool that asks for the diskettes of one job in turn and
// must say what a wrong one holds. A diskette is foreign input: a job
// record is taken only when it is a regular file of a job record's size and
// form, and a name from it is shown with its control bytes made visible.
#pragma once

#include <string>

#include "procedures/host.h"
#include "procedures/job_record.h"
#include "procedures/status.h"

namespace procedures {

struct DisketteContent {
  bool has_section = false;  // a job record of some section is on it
  JobRecord record;          // that job record
};

// The job record of section `section` when the diskette has one, else the
// first of FILSEC1.JOB to FILSEC6.JOB that it has.
DisketteContent diskette_content(Host& host, int section);

// True when both records are of one job (the same file, size, checksum and
// sections), whichever section each is for.
bool same_job(const JobRecord& a, const JobRecord& b);

// What a diskette holds that is not the one asked for, said against the
// job: "this diskette holds section 3 of 6 of BIG.DAT", "this diskette
// holds a section of another job (OTHER.DAT)", "this diskette holds no
// section".
std::string what_it_holds(const DisketteContent& content, const JobRecord& job);

// Whether section n of the job is whole on the diskette in drive A:: its
// FILSECn.DAT of the size and checksum that the job record gives, read from
// the medium, and its FILSECn.SUM, when there is one, of that checksum.
Status check_section_on_a(Host& host, const JobRecord& job, int n);

// The text with its control bytes (and DEL) shown as \xNN, for names read
// from a diskette.
std::string visible_text(const std::string& text);

}  // namespace procedures
