// divide-job [ASSIGNMENTS]: the whole divide on one command: divide-prompt
// with the assignments given, then its command files DIV3 and DIV2 through
// the runner, as the procedure that started the front end would.
#include "jobs/job.h"

int main(int argc, char** argv) {
  return jobs::run_job(jobs::Job{"divide-job", "divide-prompt", {"DIV3", "DIV2"}}, argc, argv);
}
