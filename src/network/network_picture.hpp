// The picture of κ across a network's stations: each station's whole-period
// numerical κ, drawn on a longitude-latitude plane coloured by κ when every
// station drawn has coordinates, else station by station with its 95 %
// interval.
#pragma once

#include <vector>

#include "network/station_table.hpp"
#include "plotting/report_files.hpp"

// network_picture.csv (station, longitude_deg, latitude_deg,
// diffusivity_cm2_h and its interval, from the stations' whole-period
// numerical rows), network.gp and network.png; all empty when no station
// has a κ to draw.
StudyFiles network_picture(const std::vector<TableRow>& rows);
