// The fit's independent pieces of work (its windows, its trial runs, the
// whole period's fit beside the windows' formulas) spread over the cores as
// OpenMP tasks of one team of threads: each piece run once, on whichever
// thread is free, writing nothing another reads, so the results do not
// depend on how many threads ran them.
#pragma once

#include <omp.h>

#include <cstddef>
#include <exception>

// The threads jobs asks for: every core for 0.
inline int job_threads(int jobs) {
  return jobs > 0 ? jobs : omp_get_num_procs();
}

namespace parallel_detail {

// Runs body, keeping the first exception any piece throws in failure.
template <class Body>
void run_caught(std::exception_ptr& failure, const Body& body) {
  try {
    body();
  } catch (...) {
#pragma omp critical(fit_job_failure)
    if (!failure) failure = std::current_exception();
  }
}

// body(0 … n − 1) as tasks of the current team, waiting for all.
template <class Body>
void each_as_task(std::ptrdiff_t n, const Body& body, std::exception_ptr& failure) {
#pragma omp taskloop grainsize(1) shared(body, failure)
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    run_caught(failure, [&] { body(static_cast<std::size_t>(i)); });
  }
}

}  // namespace parallel_detail

// Runs body(i) for i = 0 … count − 1 on up to job_threads(jobs) threads, each
// i once and in no particular order; body may write only what belongs to i.
// Inside side_by_side, on the threads of its team. The first exception a
// body throws is thrown again once all have ended.
template <class Body>
void for_each_job(std::size_t count, int jobs, const Body& body) {
  std::exception_ptr failure;
  const auto n = static_cast<std::ptrdiff_t>(count);
  if (omp_in_parallel()) {
    parallel_detail::each_as_task(n, body, failure);
  } else {
#pragma omp parallel num_threads(job_threads(jobs)) shared(body, failure)
#pragma omp single
    parallel_detail::each_as_task(n, body, failure);
  }
  if (failure) std::rethrow_exception(failure);
}

// Runs first() and second() side by side on up to job_threads(jobs)
// threads, which a for_each_job inside either shares with the other.
template <class First, class Second>
void side_by_side(int jobs, const First& first, const Second& second) {
  std::exception_ptr failure;
#pragma omp parallel num_threads(job_threads(jobs)) shared(first, second, failure)
#pragma omp single
  {
#pragma omp task shared(first, failure)
    parallel_detail::run_caught(failure, first);
    parallel_detail::run_caught(failure, second);
#pragma omp taskwait
  }
  if (failure) std::rethrow_exception(failure);
}
