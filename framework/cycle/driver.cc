#include "framework/cycle/driver.h"

#include <ctime>

#include "framework/console/console.h"
#include "framework/cycle/file.h"
#include "framework/cycle/program.h"
#include "framework/unwind.h"

namespace fw {

namespace {

constexpr int kAbortStatus = 4;
constexpr int kControlLevel9 = ind::kControlLevel1 + 8;
constexpr int kHalt9 = ind::kHalt1 + 8;

int system_date_mmddyy() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ((local.tm_mon + 1) * 100 + local.tm_mday) * 100 + local.tm_year % 100;
}

// One run of a program: the start-up, the cycle and the end, with the run
// state that only the driver keeps. Everything the cycle needs is worked out
// once here, so that a cycle allocates nothing and calls the system only
// through the files' own reads and writes.
class CycleDriver {
 public:
  CycleDriver(Program& program, Platform& platform) : program_(program), run_(program, platform) {
    for (File* file : run_.files()) {
      if (file->primary()) primaries_.push_back(file);
      for (int number : file->record_indicators()) record_indicators_.push_back(number);
    }
    primary_ended_.assign(primaries_.size(), false);
    primaries_running_ = static_cast<int>(primaries_.size());
  }

  int drive() {
    try {
      try {
        start_up();
        cycle_until_last_record();
      } catch (const AbortRun& abort) {
        set_return_code(kAbortStatus);
        if (abort.controlled) last_record_steps();
      }
      close_files();
      return exit_status();
    } catch (const CancelRun&) {
      // The operator gave up on a device: end at once, as the system would,
      // with no file left holding part of a record.
      abandon_files();
      return kAbortStatus;
    } catch (const Interrupted&) {
      set_return_code(kAbortStatus);
      abandon_files();
      return kAbortStatus;
    } catch (...) {
      // A fault of the program itself: its files are left as whole records.
      abandon_files();
      throw;
    }
  }

 private:
  // ---- Start-up.
  void start_up() {
    const int date = run_.platform().date_mmddyy;
    program_.date = Number<6>(static_cast<unsigned>(date >= 0 ? date : system_date_mmddyy()));
    open_files();
    first_page_step();
  }

  void open_files() {
    for (File* file : run_.files()) {
      try {
        file->open(run_);
      } catch (const SkipCycle&) {
        // No opening halt offers SKIP; should one ever, the next file opens.
      }
      ++files_opened_;
    }
  }

  void first_page_step() {
    run_.console().print("\r\n");
    for (Number<4>& counter : program_.page_counters) counter = Number<4>();
    try {
      run_.statement('O', 0);
      program_.first_page_output(run_);
    } catch (const SkipCycle&) {
      resume_at_clearing_ = true;
    }
  }

  // ---- The cycle.
  void cycle_until_last_record() {
    bool ended = false;
    while (!ended) {
      try {
        ended = one_cycle();
      } catch (const SkipCycle&) {
        resume_at_clearing_ = true;
      }
    }
  }

  // Returns true when the run is to end.
  bool one_cycle() {
    if (const int signal = run_.console().pending_signal(); signal != 0) throw Interrupted{signal};
    if (resume_at_clearing_) {
      resume_at_clearing_ = false;
    } else {
      run_.check_attention();
      run_.statement('O', 0);
      program_.heading_output(run_);
      program_.detail_output(run_);
    }
    clear_cycle_indicators();
    bool total_time = true;
    if (run_.on(ind::kLastRecord)) {
      run_.set_range(ind::kControlLevel1, kControlLevel9, true);
    } else if (!next_record()) {
      run_.set_range(ind::kControlLevel1, kControlLevel9, true);
      run_.set(ind::kLastRecord);
    } else {
      identify_record();
      // The first record has no records before it to total up.
      total_time = !run_.first_cycle();
    }
    if (total_time) total_time_step();
    if (run_.on(ind::kLastRecord)) return true;
    take_in_record();
    run_.statement('C', 0);
    program_.detail_calculations(run_);
    return false;
  }

  void clear_cycle_indicators() {
    run_.set_off(ind::kDummy);
    for (int number : record_indicators_) run_.set_off(number);
    run_.set_off(ind::kFirstPage);
    run_.set_range(ind::kControlLevel1, kControlLevel9, false);
    run_.set_range(ind::kHalt1, kHalt9, false);
  }

  // Reads the next record; false when every primary file has ended. A
  // program without a primary file reads nothing and never ends this way.
  bool next_record() {
    if (primaries_.empty()) return true;
    if (run_.first_cycle()) {
      for (size_t i = 0; i < primaries_.size(); ++i)
        if (!primary_ended_[i]) read_primary(i);
    } else if (current_ >= 0) {
      read_primary(static_cast<size_t>(current_));
    }
    return primaries_running_ > 0;
  }

  void read_primary(size_t index) {
    if (primaries_[index]->read_next_primary(run_)) return;
    primary_ended_[index] = true;
    --primaries_running_;
  }

  // The file that supplies the current record: the first primary file that
  // has not ended (its record is in its buffer, read but not yet taken in).
  void identify_record() {
    current_ = -1;
    for (size_t i = 0; i < primaries_.size(); ++i) {
      if (primary_ended_[i]) continue;
      current_ = static_cast<int>(i);
      primaries_[i]->identify(run_);
      return;
    }
  }

  void total_time_step() {
    run_.statement('C', 0);
    program_.total_calculations(run_);
    program_.last_record_calculations(run_);
    run_.statement('O', 0);
    program_.total_output(run_);
    program_.last_record_output(run_);
  }

  void take_in_record() {
    if (current_ < 0) return;
    run_.statement('I', 0);
    primaries_[current_]->take_in(run_);
    // A program without a primary file never gets here, so its first-cycle
    // flag stays set and its total-time step runs only at the last record.
    run_.set_first_cycle(false);
  }

  // ---- The end of the run.
  void last_record_steps() {
    try {
      run_.statement('C', 0);
      program_.last_record_calculations(run_);
      run_.statement('O', 0);
      program_.last_record_output(run_);
    } catch (const SkipCycle&) {
    } catch (const AbortRun&) {
    }
  }

  // Every opened file is closed, whatever a halt during the closing decides.
  void close_files() {
    while (files_closed_ < files_opened_) {
      File* file = run_.files()[files_closed_++];
      try {
        file->close(run_);
      } catch (const SkipCycle&) {
      } catch (const AbortRun&) {
        set_return_code(kAbortStatus);
      }
    }
  }

  // Every file not closed yet gives up without the operator: nothing may
  // wait for a key any more, a halt answers "3 - ABORT" at once.
  void abandon_files() {
    run_.set_interrupted();
    while (files_closed_ < files_opened_) run_.files()[files_closed_++]->abandon(run_);
  }

  void set_return_code(int value) { program_.return_code = Number<3>(static_cast<unsigned>(value)); }

  int exit_status() {
    const long long value = whole_value(program_.return_code);
    return static_cast<int>(((value % 256) + 256) % 256);
  }

  Program& program_;
  Run run_;
  std::vector<File*> primaries_;
  std::vector<char> primary_ended_;  // bytes, not bits: tested every cycle
  std::vector<int> record_indicators_;
  int primaries_running_ = 0;
  int current_ = -1;  // index into primaries_ of the file that supplied the record
  size_t files_opened_ = 0;
  size_t files_closed_ = 0;
  bool resume_at_clearing_ = false;
};

}  // namespace

int drive(Program& program, Platform& platform) {
  CycleDriver driver(program, platform);
  return driver.drive();
}

}  // namespace fw
