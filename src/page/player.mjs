// Playback: a kept step shown on every plot, played at a speed, stepped.
import { drawFrost } from "./frost.mjs";
import { drawGrowth } from "./growth.mjs";
import { drawFlux, drawProfile, drawTime } from "./plots.mjs";
import { follow } from "./run.mjs";
import { $, page } from "./state.mjs";

export const speeds = [1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144];

export function showFrame(k) {
  const run = page.run;
  if (!run || run.stepCount() === 0) return;
  k = Math.max(0, Math.min(k, run.stepCount() - 1));
  page.frame = k;
  $("frame").value = String(k);
  $("time-text").textContent = "t = " + run.stepTime(k).toFixed(2) + " h";
  drawProfile(run, k);
  drawFlux(run, k);
  drawTime(k);
  drawFrost(run, k);
  drawGrowth(run, k);
}

export function tick() {
  if (!page.playing) return;
  const run = page.run;
  if (run && run.stepCount() > 0) {
    const last = run.stepCount() - 1;
    const next = page.frame + speeds[Number($("speed").value)];
    // A run still being computed is followed; a finished one stops on its last frame.
    showFrame(Math.min(next, last));
    if (next >= last && run.done()) {
      setPlaying(false);
      return;
    }
  }
  requestAnimationFrame(tick);
}

export function setPlaying(on) {
  const run = page.run;
  // ▶ on a finished run's last frame plays it again from the start.
  if (on && run && run.done() && page.frame >= run.stepCount() - 1) showFrame(0);
  page.playing = on;
  $("play").textContent = on ? "❚❚ pause" : "▶ play";
  $("play").setAttribute("aria-pressed", String(on));
  if (on) requestAnimationFrame(tick);
}

export function wirePlayer() {
  $("play").addEventListener("click", () => setPlaying(!page.playing));
  $("step").addEventListener("click", () => {
    setPlaying(false);
    showFrame(page.frame + 1);
  });
  const speedText = () =>
    ($("speed-text").textContent = speeds[Number($("speed").value)] + " steps a frame");
  $("speed").addEventListener("input", speedText);
  speedText();
  // The keyboard's way to what a click on the profile does.
  $("follow").addEventListener("change", () => {
    const z = Number($("follow").value);
    if (!page.depths || $("follow").value.trim() === "" || !Number.isFinite(z)) return;
    follow(page.depths.reduce((b, v) => (Math.abs(v - z) < Math.abs(b - z) ? v : b)));
    $("follow").value = "";
  });
  $("frame").addEventListener("input", () => {
    setPlaying(false);
    showFrame(Number($("frame").value));
  });
}

// A run that overflowed, or one unstable in theory that has left the exact
