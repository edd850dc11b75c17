// One station's fit as soillab fit makes it: the options (declared once,
// for soillab fit and soillab network alike), the checks of the record they
// ask for, and the files the fit writes.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "field/period.hpp"
#include "field/quality.hpp"
#include "field/read_record.hpp"
#include "fit/field_fit.hpp"

struct FitOptions {
  std::vector<std::string> files;
  ReadOptions read;
  std::vector<std::string> sensors;      // NAME=DEPTH_CM or FILE=DEPTH_CM
  std::string delimiter;                 // ",", ";" or "tab"
  std::string decimal;                   // "." or ","
  std::vector<std::string> utc_offsets;  // "+02:00", "logger.csv=-05:00"
  PeriodRequest period;
  std::string depths;  // "5,10,20"
  double top = 0;
  double bottom = 0;
  std::string test_from;
  std::string test_to;
  std::string window{name_of(window_names, WindowKind::day)};
  FitRequest request;
  double capacity = 0;
  std::string qc{name_of(qc_names, QcMode::drop)};
  std::string frozen{name_of(frozen_names, FrozenMode::exclude)};
  double water = 0;
  std::string pair;             // "5,10": the pair the picture's window panel shows
  std::string picture = "png";  // png, svg, pdf or all
  std::string dir;
};

// Declares every option of a fit on command but the files and the run
// directory: how the files are read, the period and sensors, the methods,
// the data checks, the picture's pair and --jobs.
void add_fit_options(CLI::App& command, FitOptions& options);

// The options' texts into options.read, options.period and options.request,
// once, before a record is read; throws InputError for a malformed one.
void settle_fit_options(FitOptions& options, const CLI::App& command);

struct CheckedInput {
  FieldPeriod main;
  std::optional<FieldPeriod> test;
  std::optional<double> pair;
  QcMode qc = QcMode::drop;
  std::vector<QualityFinding> findings;       // of the main period
  std::vector<QualityFinding> test_findings;  // of the test period
};

// The record of files read, its period chosen and its values checked as the
// settled options ask; with --qc flag the kept values go into
// request.suspect. Throws InputError naming the file (line and column for
// data) and the reason.
CheckedInput check_input(const FitOptions& options, const std::vector<std::string>& files,
                         FitRequest& request);

// The pictures --picture asks for: fit.png, fit.svg, fit.pdf or all three.
std::vector<std::string> picture_names(const std::string& picture);

// The names of the files write_fit_files writes with pictures, in the order
// fit lists them.
std::vector<std::string> fit_file_names(const std::vector<std::string>& pictures);

// Writes estimates.csv, harmonics.csv, qc.csv, rmse.csv, series.csv and the
// pictures (with fit.gp and fit_picture.csv) into dir; "" or one line naming
// what failed.
std::string write_fit_files(const std::string& dir, const FieldFit& fit, const FitRequest& request,
                            const CheckedInput& input, const std::vector<std::string>& pictures);
