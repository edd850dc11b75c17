# Flags shared by every target, kept on one INTERFACE target instead of being
# repeated per target.
add_library(project_options INTERFACE)

# Results must be the same IEEE doubles on every machine: no fused
# multiply-adds, no fast-math, no tuning for the build host.
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -ffp-contract=off)

# -O1 (after the Debug build's -O0): the sanitizers' checks stay, and the
# tests run several times faster than unoptimised.
if(SOILTEMP_SANITIZE)
  # -g1: line tables alone, which is all a sanitizer's report needs to name
  # file and line; full debug information made the build a third slower.
  target_compile_options(project_options INTERFACE
    -O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()
