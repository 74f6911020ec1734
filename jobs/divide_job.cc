// divide-job FILE divides any file onto diskettes without a form;
// divide-job [ASSIGNMENTS] shows divide-prompt's form and carries out its
// request (see man 1 divide-job).
#include "jobs/job.h"

int main(int argc, char** argv) { return jobs::run_divide_job(argc, argv); }
