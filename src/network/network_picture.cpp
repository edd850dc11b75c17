/*
 * Turns the table rows of a network run into a CSV and a gnuplot script that plots it. The rows
 * are filtered first, and the filtered list then supplies the data and decides which of the two
 * plots the script gets. The plot commands address CSV columns by number, so they and the column
 * order of the data text must change together.
 */
#include "network/network_picture.hpp"

#include "plotting/gnuplot_script.hpp"
#include "text/csv_cell.hpp"

namespace {

namespace column = station_column;

// The whole period's numerical row of each fitted station that has a κ.
std::vector<const TableRow*> whole_period_rows(const std::vector<TableRow>& rows) {
  // The pointers refer into the caller's rows, so they hold only while that vector is neither
  // resized nor destroyed.
  std::vector<const TableRow*> found;
  for (const TableRow& row : rows) {
    if (!failed(row) && row[column::window] == "all" && row[column::method] == "numerical" &&
        !row[column::kappa].empty()) {
      found.push_back(&row);
    }
  }
  return found;
}

std::string picture_csv(const std::vector<const TableRow*>& rows) {
  std::string text =
      "station,longitude_deg,latitude_deg,diffusivity_cm2_h,diffusivity_low_cm2_h,"
      "diffusivity_high_cm2_h\n";
  for (const TableRow* row : rows) {
    const TableRow& r = *row;
    // Longitude goes before latitude so that the map's using 2:3:4 reads x, y and κ; the station
    // plot takes κ and its bounds from columns 4, 5 and 6.
    text += csv_text(r[column::station]) + "," + r[column::longitude] + "," + r[column::latitude] +
            "," + r[column::kappa] + "," + r[column::kappa_low] + "," + r[column::kappa_high] +
            "\n";
  }
  return text;
}

bool all_placed(const std::vector<const TableRow*>& rows) {
  for (const TableRow* row : rows) {
    // One station without a coordinate drops the map for the whole network, so that no drawn
    // station goes missing from it.
    if ((*row)[column::latitude].empty() || (*row)[column::longitude].empty()) return false;
  }
  return !rows.empty();
}

// The stations where they are, each a dot coloured by its κ and named.
std::string map_plot(const std::string& csv) {
  return "set xlabel 'longitude (°)'\n"
         "set ylabel 'latitude (°)'\n"
         "set cblabel 'κ, whole period, numerical (cm²/h)'\n"
         "set palette defined (0 '#fee838', 0.5 '#948e77', 1 '#00224e')\n"
         "set offsets graph 0.08, graph 0.08, graph 0.08, graph 0.08\n"
         "set grid\n"
         "plot " +
         gnuplot_string(csv) +
         " skip 1 using 2:3:4 with points pt 7 ps 2.5 lc palette notitle, \\\n"
         "     '' skip 1 using 2:3:(stringcolumn(1)) with labels noenhanced offset 0,1.3 "
         "font ',9' notitle\n";
}

// Station after station: κ and its 95 % interval.
std::string station_plot(const std::string& csv) {
  return "set ylabel 'κ, whole period, numerical (cm²/h)'\n"
         "set xtics rotate by 45 right noenhanced\n"
         "set offsets 0.5, 0.5, 0, 0\n"
         "set grid ytics\n"
         "plot " +
         gnuplot_string(csv) +
         " skip 1 using 0:4:5:6:xtic(1) with yerrorbars pt 7 lc rgb '#00224e' "
         "title 'κ with its 95 % interval'\n";
}

}  // namespace

StudyFiles network_picture(const std::vector<TableRow>& rows) {
  const std::vector<const TableRow*> drawn = whole_period_rows(rows);
  if (drawn.empty()) return {};
  // The script starts empty because building it needs the file names held in this same struct.
  StudyFiles files{"network_picture.csv", picture_csv(drawn), "network.gp", "", "network.png"};
  files.script = csv_picture_start("κ across the stations of a network", files.png_name, 1000, 720);
  files.script += "set title " +
                  gnuplot_string("κ across " + std::to_string(drawn.size()) +
                                 " stations: the whole period's numerical fit") +
                  "\n";
  files.script += all_placed(drawn) ? map_plot(files.csv_name) : station_plot(files.csv_name);
  return files;
}
