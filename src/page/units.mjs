// SI units beside the cm·h ones where students meet them: the soils'
// conductivities in W/(m·K) (36 J/(cm·h·K) are 1 W/(m·K)), their capacities
// in MJ/(m³·K) (the same number as J/(cm³·K)), and diffusivities in mm²/s
// (36 cm²/h are 1 mm²/s), so that a textbook's table needs no hand
// conversion.
import { $, fmt } from "./state.mjs";

const perWattPerMetreKelvin = 36;
const perSquareMillimetrePerSecond = 36;

const conversions = {
  conductivity: [1 / perWattPerMetreKelvin, "W/(m·K)"],
  "frozen-conductivity": [1 / perWattPerMetreKelvin, "W/(m·K)"],
  capacity: [1, "MJ/(m³·K)"],
  "frozen-capacity": [1, "MJ/(m³·K)"],
};

// "7.06 cm²/h (0.1961 mm²/s)".
export const diffusivityText = (kappa) =>
  fmt(kappa) + " cm²/h (" + fmt(kappa / perSquareMillimetrePerSecond) + " mm²/s)";

// Under each such field, its value in SI units.
export function showSiUnits() {
  for (const [name, [factor, unit]] of Object.entries(conversions)) {
    const number = $("in-" + name);
    if (!number) continue;
    let hint = $("si-" + name);
    if (!hint) {
      hint = document.createElement("span");
      hint.id = "si-" + name;
      hint.className = "si";
      number.parentElement.append(hint);
    }
    const value = Number(number.value);
    // 0 is "derived" for the frozen soil's numbers: nothing to convert.
    hint.textContent = number.value.trim() !== "" && value > 0 ? "= " + fmt(value * factor) + " " + unit : "";
  }
}
