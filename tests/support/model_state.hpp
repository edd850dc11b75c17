// soiltemp keeps its grid spacing, time and damping depth in globals. A test
// of soiltemp's layer that changes them puts them back however it ends, so
// that a failed assertion cannot leave the next test at another time.
#pragma once

#include <gtest/gtest.h>

#include "soiltemp/globals.hpp"

// Saves dz, t and zd when made and restores them when it goes.
struct ModelStateGuard {
  ModelStateGuard() = default;
  ~ModelStateGuard() {
    dz = saved_dz;
    t = saved_t;
    zd = saved_zd;
  }
  ModelStateGuard(const ModelStateGuard&) = delete;
  ModelStateGuard& operator=(const ModelStateGuard&) = delete;

  double saved_dz = dz;
  double saved_t = t;
  double saved_zd = zd;
};

// A fixture for tests that run the model: every test finds the globals as
// the one before it found them.
class ModelTest : public ::testing::Test {
 private:
  ModelStateGuard guard_;
};
