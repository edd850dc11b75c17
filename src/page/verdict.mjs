// The verdict on the scheme where it is looked for: stable in theory or
// not, accurate or not, blown up or not, beside θ and the time step and at
// the top of the results, from the moment the case is checked (the blow-up
// once the run shows it). On a phone the plots come first and the controls
// fold under one button.
import { $, fmt, page } from "./state.mjs";

// The verdict's lines, each { bad, text }.
export function verdictLines(verdict, result) {
  const s = verdict.setup;
  const stable = !s.verdict.startsWith("no");
  const lines = [
    { bad: !stable, text: (stable ? "stable" : "unstable") + " in theory: " + s.verdict.replace(/^(yes|no): /, "") },
  ];
  if (verdict.warnings.length) {
    lines.push({ bad: true, text: "not accurate: " + verdict.warnings.map((w) => w.text).join("; ") });
  } else {
    lines.push({ bad: false, text: "accurate: dt, dz and the column pass every accuracy check" });
  }
  const d = result && result.difference;
  if (d && !d.finite) {
    lines.push({ bad: true, text: "blew up: the numbers overflowed at " + fmt(d.depth_cm) + " cm, t = " + fmt(d.time_h) + " h" });
  } else if (d && d.blown_up) {
    lines.push({ bad: true, text: "blowing up: " + fmt(d.max_abs_C) + " °C from the exact state at t = " + fmt(d.time_h) + " h" });
  }
  return lines;
}

export function showVerdict(verdict, result) {
  const lines = verdictLines(verdict, result);
  for (const id of ["verdict", "verdict-scheme"]) {
    const box = $(id);
    box.innerHTML = "";
    for (const line of lines) {
      const p = document.createElement("p");
      p.className = line.bad ? "bad" : "good";
      p.textContent = (line.bad ? "✗ " : "✓ ") + line.text;
      box.append(p);
    }
    box.dataset.state = lines.some((l) => l.bad) ? "bad" : "good";
  }
}

// A narrow window folds the controls under a button, which unfolds them.
export function foldControlsOnPhones() {
  const form = $("controls");
  const button = $("controls-toggle");
  const narrow = window.matchMedia("(max-width: 600px)");
  const set = (folded) => {
    form.classList.toggle("folded", folded);
    button.setAttribute("aria-expanded", String(!folded));
    button.textContent = folded ? "▸ change the case" : "▾ hide the controls";
  };
  button.addEventListener("click", () => set(!form.classList.contains("folded")));
  $("controls-jump").addEventListener("click", () => {
    set(false);
    form.scrollIntoView();
  });
  set(narrow.matches);
  narrow.addEventListener("change", (e) => set(e.matches));
  page.foldControls = set;
}
