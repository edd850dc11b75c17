// Two lab cases and one fit, as named sections of hexadecimal floats (the
// golden file's form): what data/pinned_cases.golden pins to the bit.
#pragma once

#include "support/golden_file.hpp"

// Sections "layered T", "layered Ta", "layered difference", "closed T", …,
// "fit whole", "fit estimates".
GoldenSections pinned_case_sections();
