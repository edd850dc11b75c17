// The link: the case as the URL fragment holds it, soillab run's options by
// name and value, in the order given.
import { $, defaultOf, page } from "./state.mjs";

export function readFragment() {
  const text = location.hash.replace(/^#/, "");
  const pairs = [];
  for (const part of text.split("&")) {
    if (!part) continue;
    const eq = part.indexOf("=");
    const name = eq < 0 ? part : part.slice(0, eq);
    const value = eq < 0 ? "" : part.slice(eq + 1);
    try {
      pairs.push([decodeURIComponent(name), decodeURIComponent(value)]);
    } catch (e) {
      pairs.push([name, value]);
    }
  }
  return pairs;
}

// Values keep ':' and ',' readable, as a teacher types them.
export const encode = (text) =>
  encodeURIComponent(text).replace(/%3A/gi, ":").replace(/%2C/gi, ",");

export function fragmentOf(pairs) {
  return pairs.map(([n, v]) => encode(n) + "=" + encode(v)).join("&");
}

export const caseText = (pairs) => pairs.map(([n, v]) => n + "=" + v.replace(/\n/g, " ")).join("\n");

export function valueOf(name) {
  const pair = page.pairs.find(([n]) => n === name);
  return pair ? pair[1] : undefined;
}

// Sets (or, with undefined, removes) one option, keeping the others' order.
export function setOption(name, value) {
  const at = page.pairs.findIndex(([n]) => n === name);
  if (value === undefined) {
    if (at >= 0) page.pairs.splice(at, 1);
  } else if (at >= 0) {
    page.pairs[at] = [name, value];
  } else {
    page.pairs.push([name, value]);
  }
}

export function writeFragment() {
  const fragment = fragmentOf(page.pairs);
  const url = location.href.replace(/#.*$/, "") + (fragment ? "#" + fragment : "");
  history.replaceState(null, "", url);
  $("link").href = url;
}

export const valueOr = (name) => valueOf(name) || defaultOf(name);
