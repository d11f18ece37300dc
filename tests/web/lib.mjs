// What the browser tests and the web benchmark share: the server, Debian's Chromium as a phone,
// the page's test hook, touches, and a player that clears a board greedily.
import { spawn } from "node:child_process";
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const SITE = process.env.TILETRAY_WEB_ROOT || join(ROOT, "build/web");
export const OUTPUT = join(ROOT, "build/web-tests");

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const MOBILE_UA =
  "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
  "Chrome/156.0.0.0 Mobile Safari/537.36";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `promise`, or a failure naming `what` once `ms` have gone by.
export function within(what, ms, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms / 1000} s waiting for ${what}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// page.waitForFunction, failing with `what` in its words.
export function waitInPage(page, what, fn, timeoutMs = 30000, ...args) {
  return page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, ...args).catch((e) => {
    throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what} (${e.message})`);
  });
}

// Chromium from $CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  const candidates = [process.env.CHROMIUM, ...String(process.env.PATH || "").split(delimiter)
    .flatMap((d) => [join(d, "chromium"), join(d, "chromium-browser")])].filter(Boolean);
  for (const path of candidates) {
    try {
      accessSync(path, constants.X_OK);
      return path;
    } catch {
      // Not this one.
    }
  }
  throw new Error("no chromium found: install Debian's chromium (./dev test does) or set CHROMIUM");
}

// `node tools/web/serve.mjs --port 0`, resolved once it prints its address.
export function startServer(root = SITE) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(process.execPath, [join(ROOT, "tools/web/serve.mjs"), "--port", "0", "--root", root],
      { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + out)), 10000);
    const onData = (chunk) => {
      out += chunk;
      const m = out.match(/ at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) {
        clearTimeout(timer);
        resolvePromise({ url: m[1], pid: child.pid, child });
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (c) => (out += c));
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the server stopped (${code}): ${out}`));
    });
  });
}

export async function stopServer(server) {
  if (!server || server.child.exitCode !== null) return;
  const gone = new Promise((r) => server.child.once("exit", r));
  process.kill(server.pid, "SIGTERM");
  await Promise.race([gone, sleep(3000)]);
  if (server.child.exitCode === null) process.kill(server.pid, "SIGKILL");
}

// Headless Chromium on its own profile folder (kept across relaunches when given), software GL.
export async function launch({ profile, extraArgs = [] } = {}) {
  const userDataDir = profile || mkdtempSync(join(tmpdir(), "tiletray-chromium-"));
  const args = [
    "--headless=new",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--disable-quic",
    "--disable-default-apps",
    "--no-default-browser-check",
    ...extraArgs,
  ];
  // Chromium refuses to start as root with its sandbox on; nobody else needs it off.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: false,
    args,
    userDataDir,
    defaultViewport: null,
    protocolTimeout: 120000,
  });
  return { browser, userDataDir };
}

export function removeProfile(dir) {
  rmSync(dir, { recursive: true, force: true });
}

// A page set up as a phone, its console kept in `log`.
export async function phonePage(browser, log) {
  const page = (await browser.pages())[0] || (await browser.newPage());
  await page.setUserAgent(MOBILE_UA);
  await page.setViewport(PHONE);
  page.on("console", (m) => log.push(`[${m.type()}] ${m.text()}`));
  page.on("pageerror", (e) => log.push(`[pageerror] ${e.message}`));
  page.on("requestfailed", (r) => log.push(`[requestfailed] ${r.url()} ${r.failure()?.errorText}`));
  page.on("crash", () => log.push("[crash] the page crashed"));
  return page;
}

export function keep(name, text) {
  mkdirSync(OUTPUT, { recursive: true });
  const path = join(OUTPUT, name);
  writeFileSync(path, text);
  return path;
}

// The game's state through its test hook; null until the game runs.
export function state(page) {
  return page.evaluate(() => (window.Module && Module.tiletrayTest ? Module.tiletrayTest.state() : null));
}

// Polls the hook until `check(state)` is truthy; fails naming `what`.
export async function waitFor(page, what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (last) {
      const ok = check(last);
      if (ok) return last;
    }
    await sleep(100);
  }
  const seen = last ? JSON.stringify({ scene: last.scene, popups: last.popups, level: last.level,
    tray: last.tray, cards: last.cards.length, buttons: last.buttons.map((b) => b.path) }) : "no game state";
  throw new Error(`timed out waiting for ${what}; last state: ${seen}`);
}

// Polls `look()` until it gives something truthy, and returns that; fails naming `what`.
export async function until(what, look, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const found = await look();
    if (found) return found;
    await sleep(100);
  }
  throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
}

// The tutorial lifts a booster above a dimmed, modal screen: that is the only panel open.
export const focusOnly = (s) => s.popups.every((p) => p.endsWith("/FocusParent"));

export const button = (s, path) => s.buttons.find((b) => b.path === path || b.path.endsWith("/" + path));

// A finger on the page at CSS (x, y): down, held for a frame, up.
export async function touch(page, x, y) {
  await page.touchscreen.touchStart(x, y);
  await sleep(50);
  await page.touchscreen.touchEnd();
}

export async function tapRect(page, r) {
  await touch(page, r.x + r.w / 2, r.y + r.h / 2);
}

// How long, in the game's own time, a rectangle stays put while something else on the screen
// moves (a pulse that loops) before it counts as still: longer than an ease takes to turn.
const STILL_SECONDS = 0.1;

// Waits until `find(state)` gives a rectangle that stands still: nothing in the game moves, or
// it stayed put over two frames and a tenth of a second of the game's time. A slow machine
// draws few frames, so a card on its way can look still between two quick looks; frames and the
// game's clock, not the test's, tell. `stop(state)` ends the wait early (the level ended
// meanwhile).
export async function waitStill(page, what, find, { timeoutMs = 30000, stop = () => false } = {}) {
  let first = null;
  return waitFor(page, `${what} to stand still`, (st) => {
    if (stop(st)) return st;
    const r = find(st);
    if (!r || !(r.w > 0)) {
      first = null;
      return false;
    }
    const same = first && ["x", "y", "w", "h"].every((k) => Math.abs(r[k] - first.rect[k]) < 0.5);
    if (!same) first = { rect: r, frame: st.frame, time: st.time };
    const still = same && st.frame - first.frame >= 2 && st.time - first.time >= STILL_SECONDS;
    // Until the screen shows the scene, a tap aims at the last one's picture and is dropped.
    return st.shown && (!st.busy || still) ? st : false;
  }, timeoutMs);
}

// Once the screen shows the scene and nothing in it moves, or, on a screen with a pulse that
// loops, once `find(state)`'s rectangle (what the picture is of) stands still: a picture taken
// then is the one a player sees.
export function settle(page, what, find = null, timeoutMs = 30000) {
  if (find) return waitStill(page, what, find, { timeoutMs });
  return waitFor(page, `${what} to come to rest`, (st) => st.shown && !st.busy, timeoutMs);
}

// Taps a widget once it stands still: a popup that grows in takes taps when it has grown.
export async function tapButton(page, path, timeoutMs = 30000) {
  const s = await waitStill(page, `the button ${path}`, (st) => {
    const b = button(st, path);
    return b && b.on ? b : null;
  }, { timeoutMs });
  await tapRect(page, button(s, path));
  return s;
}

const OK = "Game/View/Describe/Frame/ButtonOk";
const describing = (st) => st.popups.some((p) => p.endsWith("/Describe"));

// A tap on the dim of a coach mark, which takes any tap: again if one is lost, until it goes.
async function dismissMark(page, gone) {
  for (let tries = 0; tries < 5; tries++) {
    await waitFor(page, "the coach mark on the screen", (st) => st.shown || gone(st));
    await touch(page, PHONE.width / 2, PHONE.height / 5);
    const after = await waitFor(page, "the mark to go", gone, 3000).catch(() => null);
    if (after) return after;
  }
  throw new Error("the coach mark stayed after five taps on its dim");
}

// A new player's first level teaches the rule before the booster: a lit card to tap, then marks
// over the tray (after the first triple, and when it holds five), each taken by the next tap.
// Ends when the booster's description comes.
export async function followCoachMarks(page) {
  const litCard = (st) => st.level && st.level.coachCard >= 0 &&
    st.cards.find((c) => c.id === st.level.coachCard);
  const lit = await waitStill(page, "the lit card", litCard);
  const card = litCard(lit);
  if (!card.free) throw new Error("the lit card has something on top");
  await tapRect(page, card);
  await waitFor(page, "the lit card to leave the board", (st) => !st.cards.some((c) => c.id === card.id));
  for (let taps = 0; taps < 100; taps++) {
    const s = await waitFor(page, "a coach mark, the lesson or a card to tap", (st) =>
      describing(st) || (st.popups.length > 0 && focusOnly(st)) ||
      (st.popups.length === 0 && st.cards.some((c) => c.free)), 60000);
    if (describing(s)) return s;
    if (s.popups.length > 0) {
      await dismissMark(page, (st) => describing(st) || st.popups.length === 0);
      continue;
    }
    const next = pickCard(s);
    const now = await waitStill(page, `card ${next.id}`, (st) => {
      const c = st.cards.find((x) => x.id === next.id);
      return c && c.free && st.popups.length === 0 ? c : null;
    }, { stop: (st) => st.popups.length > 0 });
    const there = now.cards.find((c) => c.id === next.id);
    if (now.popups.length > 0 || !there) continue;
    await tapRect(page, there);
    // A mark that comes up as the card is tapped takes the tap itself: then look again.
    await waitFor(page, `card ${next.id} to leave the board`, (st) =>
      st.popups.length > 0 || st.level.coachLines !== s.level.coachLines ||
      !st.cards.some((c) => c.id === next.id), 3000).catch(() => null);
  }
  throw new Error("the booster lesson did not come after the coach marks");
}

// The booster a tutorial level lifts above its dim, once it can be tapped.
export function liftedBooster(st) {
  return focusOnly(st) && st.buttons.find((b) => b.path.startsWith("Game/View/FocusParent/") && b.on);
}

// One tutorial level after the first: its booster's description, the booster where it is
// lifted, then the board.
export async function playTutorialLevel(page, number) {
  await waitFor(page, `tutorial level ${number}`, (s) =>
    s.level && s.level.mode === "tutorial" && s.level.number === number && s.level.loaded);
  await tapButton(page, OK);
  const s = await waitStill(page, "the lifted booster", liftedBooster);
  await tapRect(page, liftedBooster(s));
  await waitFor(page, "the booster's lesson to end", (st) => !st.popups.length);
  return playLevel(page);
}

// The greedy player's order: a kind already waiting in the tray first, then the kind with the
// most free cards.
function greedyOrder(free, trayOf) {
  const freeOf = {};
  for (const c of free) freeOf[c.kind] = (freeOf[c.kind] || 0) + 1;
  const score = (c) => [trayOf[c.kind] || 0, freeOf[c.kind], -c.id];
  return [...free].sort((x, y) => {
    const a = score(x), b = score(y);
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return b[i] - a[i];
    return 0;
  });
}

// Taps that clear the board from this state, found by a depth-first search in the greedy order
// over the cards each card lies on; never fills the tray. Null when none is found in `budget`
// steps.
export function planTaps(s, capacity = 7, budget = 200000) {
  const cards = new Map(s.cards.map((c) => [c.id, c]));
  const covering = new Map(s.cards.map((c) => [c.id, 0]));
  for (const c of s.cards) for (const id of c.over || []) if (cards.has(id)) covering.set(id, covering.get(id) + 1);
  const tray = {};
  for (const k of s.tray) tray[k] = (tray[k] || 0) + 1;
  let count = s.tray.length, steps = 0;
  const taken = new Set(), path = [], dead = new Set();
  const search = () => {
    if (taken.size === cards.size) return true;
    if (++steps > budget) return false;
    const key = [...taken].sort((a, b) => a - b).join(",");
    if (dead.has(key)) return false;
    const free = [...cards.values()].filter((c) => !taken.has(c.id) && covering.get(c.id) === 0);
    for (const c of greedyOrder(free, tray)) {
      const had = tray[c.kind] || 0;
      if (count + 1 >= capacity) break;
      taken.add(c.id);
      tray[c.kind] = (had + 1) % 3;
      count += had === 2 ? -2 : 1;
      for (const id of c.over || []) if (cards.has(id)) covering.set(id, covering.get(id) - 1);
      path.push(c.id);
      if (search()) return true;
      path.pop();
      for (const id of c.over || []) if (cards.has(id)) covering.set(id, covering.get(id) + 1);
      count -= had === 2 ? -2 : 1;
      tray[c.kind] = had;
      taken.delete(c.id);
    }
    dead.add(key);
    return false;
  };
  return search() ? path : null;
}

// The next card to tap: the first of a plan that clears the board, else the greedy choice.
export function pickCard(s) {
  const free = s.cards.filter((c) => c.free);
  if (!free.length) return null;
  const plan = planTaps(s);
  const planned = plan && free.find((c) => c.id === plan[0]);
  if (planned) return planned;
  const tray = {};
  for (const k of s.tray) tray[k] = (tray[k] || 0) + 1;
  return greedyOrder(free, tray)[0];
}

// Until the level ends: taps free cards one at a time and checks that each tap moved exactly
// that card off the board. Returns the number of taps.
// The notice that video rewards are off without a network: its OK button, when it shows.
export const noConnection = (st) =>
  st.buttons.find((b) => b.on && b.path.endsWith("/Notice/Frame/Home") && b.text === "OK");

// A card that makes no triple: a kind the tray lacks first, then one it holds once; a third of a
// kind only when nothing else is free. Played on, the tray fills and the level is lost.
export function pickAvoidingTriples(s) {
  const tray = {};
  for (const k of s.tray) tray[k] = (tray[k] || 0) + 1;
  const free = s.cards.filter((c) => c.free);
  return free.sort((a, b) => (tray[a.kind] || 0) - (tray[b.kind] || 0) || a.id - b.id)[0] || null;
}

export async function playLevel(page, { maxTaps = 400, choose = pickCard } = {}) {
  let taps = 0;
  for (;;) {
    const s = await waitFor(page, "a card to tap or the level's end", (st) =>
      !st.level || st.level.ended || noConnection(st) || (st.popups.length === 0 && st.cards.some((c) => c.free)), 60000);
    if (!s.level || s.level.ended) return taps;
    if (noConnection(s)) {
      // Without a network the game says that video rewards are off; the player reads it and goes on.
      await tapButton(page, noConnection(s).path);
      await waitFor(page, "the notice to close", (st) => !st.popups.some((p) => p.endsWith("/Notice")));
      continue;
    }
    const card = choose(s);
    // A card still moving (dealt, shuffled, sent back) is tapped where it comes to rest.
    const now = await waitStill(page, `card ${card.id}`, (st) => {
      const c = st.cards.find((x) => x.id === card.id);
      return c && c.free ? c : null;
    }, { stop: (st) => !st.level || st.level.ended });
    if (!now.level || now.level.ended) continue;
    const there = now.cards.find((c) => c.id === card.id);
    const before = now.cards.length;
    await tapRect(page, there);
    taps++;
    const after = await waitFor(page, `card ${card.id} to leave the board`, (st) =>
      !st.level || st.level.ended || !st.cards.some((c) => c.id === card.id), 10000);
    if (after.level && !after.level.ended && after.cards.length !== before - 1) {
      throw new Error(`one tap on card ${card.id} took ${before - after.cards.length} cards off the board`);
    }
    if (taps > maxTaps) throw new Error(`the level did not end after ${maxTaps} taps`);
  }
}
