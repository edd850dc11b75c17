/*
 * Builds the JSON record of a run and writes it into the run's folder. write_run_record fixes the
 * finishing time, has run_record_json gather the clock, the settings and the inputs' sums, and
 * writes the file only when every input could be read. The remembered command line is separate
 * state: a record takes its command from its RunRecordInputs, not from there.
 */
#include "run_log/run_log.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "files/whole_file.hpp"
#include "run_log/checksum.hpp"

namespace {

using Clock = std::chrono::system_clock;

std::tm local_tm(Clock::time_point when) {
  const std::time_t seconds = Clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// "+02:00", "-05:30", "+00:00".
std::string offset_text(long offset_s) {
  // Taken before the division, which would lose it when the hours are 0: -1800 s gives "-00:30",
  // and -19800 s gives "-05:30".
  const char sign = offset_s < 0 ? '-' : '+';
  const long minutes = (offset_s < 0 ? -offset_s : offset_s) / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, minutes / 60, minutes % 60);
  return text;
}

nlohmann::ordered_json clock_json(Clock::time_point started, Clock::time_point finished) {
  // Offset and zone name are those at the start; if the clocks change during the run, the finished
  // text carries its own offset.
  const std::tm local = local_tm(started);
  const std::chrono::duration<double> took = finished - started;
  nlohmann::ordered_json clock;
  clock["started"] = local_time_text(started);
  clock["finished"] = local_time_text(finished);
  clock["seconds"] = took.count();
  clock["utc_offset"] = offset_text(local.tm_gmtoff);
  clock["time_zone"] = local.tm_zone != nullptr ? local.tm_zone : "";
  return clock;
}

// Each input file: its name as given, size and SHA-256 sum.
nlohmann::ordered_json inputs_json(const std::vector<std::string>& paths, std::string& error) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const std::string& path : paths) {
    const FileFacts facts = file_facts(path, error);
    // The first unreadable file ends the list; its message must survive for write_run_record to
    // see.
    if (!error.empty()) return files;
    files.push_back({{"path", path}, {"bytes", facts.bytes}, {"sha256", facts.sha256}});
  }
  return files;
}

std::vector<std::string> remembered;

}  // namespace

std::string local_time_text(Clock::time_point when) {
  const std::tm local = local_tm(when);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset is appended by hand because strftime's %z has no colon.
  return text + offset_text(local.tm_gmtoff);
}

std::string run_record_json(const RunRecordInputs& inputs, Clock::time_point finished,
                            std::string& error) {
  nlohmann::ordered_json record;
  record["command"] = inputs.command;
  record["version"] = inputs.version;
  // Where the relative names of the command and the inputs lead from.
  std::error_code ignored;
  // With an error code, a directory that cannot be determined gives "" instead of an exception.
  record["working_directory"] = std::filesystem::current_path(ignored).string();
  record["clock"] = clock_json(inputs.started, finished);
  record["settings"] = inputs.settings;
  record["inputs"] = inputs_json(inputs.inputs, error);
  record["files"] = inputs.files;
  record["summary"] = inputs.summary;
  // Text that is not UTF-8 (a file name in Latin-1) is kept, its bad bytes
  // replaced, rather than refused.
  return record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string write_run_record(const std::string& dir, const RunRecordInputs& inputs) {
  std::string error;
  // The time is taken before the inputs are hashed, so hashing does not count towards the run's
  // seconds.
  const std::string text = run_record_json(inputs, Clock::now(), error);
  if (!error.empty()) return error;
  return write_whole_file(dir + "/" + run_record_name, text, 0666);
}

void remember_command_line(int argc, const char* const* argv) {
  // Copies the words, so the vector does not depend on argv afterwards; a second call replaces
  // them.
  remembered.assign(argv, argv + argc);
}

const std::vector<std::string>& remembered_command_line() {
  return remembered;
}
