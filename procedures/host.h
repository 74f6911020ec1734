// The host of a tool, built once in its main from the environment of that
// moment (the drive map of DOS_DRIVE_A .. DOS_DRIVE_Z, DOS_PROCEDURES) and
// handed down: one object with the three faces that the tools use, each
// with its failure contracts in its own header. The procedures take its
// DriveHost (drive A: and the DOS paths), the jobs its JobHost besides (the
// operator's host paths, the private folder, the environment), the
// command-file runner its OwnProcedures besides. Every call reports an
// [[nodiscard]] fw::FsStatus that keeps the host's errno and its words.
#pragma once

#include <memory>
#include <string>

#include "framework/files/dos_path.h"
#include "procedures/drive_host.h"
#include "procedures/job_host.h"
#include "procedures/own_procedures.h"

namespace procedures {

// The environment variable that names the folder of the operator's own
// procedures.
constexpr char kProceduresVariable[] = "DOS_PROCEDURES";

class Host : public DriveHost, public JobHost, public OwnProcedures {};

// The host of this process: the drives and DOS_PROCEDURES of the
// environment as it is at this call.
std::unique_ptr<Host> make_process_host();
// The same host with the drives, the folder of own procedures and the
// temporary folder given.
std::unique_ptr<Host> make_posix_host(fw::DriveMap drives, std::string own_procedures,
                                      std::string temporary_folder = "/tmp");

}  // namespace procedures
