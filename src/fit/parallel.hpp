// The fit's independent pieces of work (its windows) spread over the cores
// by OpenMP's team of threads: each index run once, on whichever thread is
// free, and nothing shared written, so the results do not depend on how many
// threads ran them.
#pragma once

#include <omp.h>

#include <cstddef>
#include <exception>

// The threads jobs asks for: every core for 0.
inline int job_threads(int jobs) { return jobs > 0 ? jobs : omp_get_num_procs(); }

// Runs body(i) for i = 0 … count − 1 on up to job_threads(jobs) threads, each
// i once and in no particular order; body may write only what belongs to i.
// The first exception a body throws is thrown again once all have ended.
template <class Body>
void for_each_job(std::size_t count, int jobs, const Body& body) {
  std::exception_ptr failure;
  const auto n = static_cast<std::ptrdiff_t>(count);
#pragma omp parallel for schedule(dynamic, 1) num_threads(job_threads(jobs))
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    try {
      body(static_cast<std::size_t>(i));
    } catch (...) {
#pragma omp critical(fit_job_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}
