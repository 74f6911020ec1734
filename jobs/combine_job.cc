// combine-job [ASSIGNMENTS]: the join of one section on one command:
// combine-prompt with the assignments given, then its command file CMB2.
#include "jobs/job.h"

int main(int argc, char** argv) {
  return jobs::run_job(jobs::Job{"combine-job", "combine-prompt", {"CMB2"}}, argc, argv);
}
