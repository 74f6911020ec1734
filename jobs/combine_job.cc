// combine-job --rebuild rebuilds a divided file from all its diskettes in
// one run, --check checks them; combine-job [ASSIGNMENTS] shows
// combine-prompt's form for the join of one section (see man 1 combine-job).
#include "jobs/job.h"

int main(int argc, char** argv) { return jobs::run_combine_job(argc, argv); }
