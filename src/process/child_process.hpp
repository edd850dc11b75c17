// Starting a helper program without a shell, talking to it through pipes, and
// making sure it is gone again on every way out.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A started program and our ends of its pipes.
struct ChildProcess {
  pid_t pid = -1;       // -1 once reaped or never started
  int stdin_fd = -1;    // write end of its standard input, -1 when closed
  int stdout_fd = -1;   // non-blocking read end of its standard output, -1 when not captured
  int stderr_fd = -1;   // non-blocking read end of its standard error, -1 when not separate
  int status = 0;       // wait status, valid once reaped (pid == -1 after a start)
  bool reaped = false;  // true once the wait status has been collected
};

// Where a child's output goes.
enum class ChildOutput {
  shared,        // standard output and error are ours
  captured,      // standard output into a pipe to us, standard error ours
  all_captured,  // standard output and error both into the pipe to us
  separate,      // standard output and error each into its own pipe to us
};

// Starts argv[0] (looked up on PATH when it contains no '/'; a relative path
// is taken from our directory) with argv, in directory dir (empty: ours).
// Its standard input is a pipe from us. The kernel sends the child SIGTERM
// when the calling thread ends (so when we end, however we end): it never
// outlives us.
// Returns 0 or an errno value.
int start_child(const std::vector<std::string>& argv, const std::string& dir, ChildOutput output,
                ChildProcess& child);

// Writes all of text to the child's standard input; false when it is closed
// or the child stopped reading (EPIPE).
bool write_to_child(ChildProcess& child, const std::string& text);

// Closes our end of the child's standard input, which it sees as end of input.
void close_child_stdin(ChildProcess& child);

// Appends whatever the child has written so far to out without blocking;
// keeps only the last max_kept bytes of out. False at end of its output.
bool drain_child_stdout(ChildProcess& child, std::string& out, std::size_t max_kept = 65536);

// The same for the child's standard error (ChildOutput::separate).
bool drain_child_stderr(ChildProcess& child, std::string& out, std::size_t max_kept = 65536);

// Appends the child's output to out until it closes its end, timeout has
// passed or a stop signal has arrived; true at end of output.
bool read_child_output_to_end(ChildProcess& child, std::string& out,
                              std::chrono::milliseconds timeout);

// Collects the exit status if the child has ended; true when it has, or
// was never started.
bool child_has_exited(ChildProcess& child);

// Waits up to timeout for the child to end; true when it has (or was never
// started) and its status is collected.
bool wait_for_child(ChildProcess& child, std::chrono::milliseconds timeout);

// Ends a child that is still running (SIGTERM, then SIGKILL after a short
// grace period), reaps it and closes our pipe ends. Harmless when already done.
void stop_child(ChildProcess& child);

// 0 when path is a regular file we may execute, else the errno value that
// starting it would most likely give.
int check_executable(const std::string& path);

// The first PATH directory's executable regular file of this name
// ("dir/name"), or an empty string.
std::string find_on_path(const std::string& name);

// True when an executable regular file of this name is in a PATH directory.
bool is_on_path(const std::string& name);

// The last line of a child's output, without trailing white space: where a
// program that failed usually says why.
std::string last_line(const std::string& text);

// "exited with status 0", "was killed by signal 15 (Terminated)".
std::string describe_wait_status(int status);
