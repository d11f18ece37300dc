// The web build's budgets in headless Chromium, each the median of 7 runs (--runs N):
// bytes a first visit transfers, time from navigation to the first drawn frame with a cold
// and a warm cache, frame times on the game screen at rest and while cards fly (390x844 at
// pixel ratio 2), and, once, the page's memory over 10 levels. Prints a table and writes
// build/web-tests/bench.json.
//
//   node tests/web/bench.mjs [--runs 7] [--plays 10] [--skip-memory | --memory-only]   (./dev bench-web)
import { join } from "node:path";
import {
  MOBILE_UA, OUTPUT, PHONE, button, focusOnly, followCoachMarks, keep, launch, liftedBooster, playLevel,
  playTutorialLevel, removeProfile, settle, sleep, startServer, state, stopServer, tapButton, tapRect, waitFor,
  waitStill,
} from "./lib.mjs";

const args = process.argv.slice(2);
const RUNS = Number(args.includes("--runs") ? args[args.indexOf("--runs") + 1] : 7);
// How many plays the memory run makes (--plays N).
const PLAYS = Number(args.includes("--plays") ? args[args.indexOf("--plays") + 1] : 10);
const PLAY = "Home/Screen/Pages/Content/Main/ButtonPlay";
const OK = "Game/View/Describe/Frame/ButtonOk";

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};

async function phone(context, viewport = PHONE) {
  const page = await context.newPage();
  await page.setUserAgent(MOBILE_UA);
  await page.setViewport(viewport);
  return page;
}

// Navigates and waits for the game's first drawn frame; its time from the navigation's start.
async function firstFrame(page, url) {
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.tiletrayPerf && window.tiletrayPerf.firstFrame > 0,
    { timeout: 120000, polling: 50 });
  return page.evaluate(() => window.tiletrayPerf.firstFrame);
}

async function loadRuns(browser, url) {
  const bytes = [], cold = [], warm = [];
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.createBrowserContext();
    const page = await phone(context);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    let transferred = 0;
    cdp.on("Network.loadingFinished", (e) => (transferred += e.encodedDataLength));
    cold.push(await firstFrame(page, url));
    // Everything the first visit asks for, the worker's copies included, is in by then.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitFor(page, "the home screen", (s) => s.scene.endsWith("Home") && button(s, PLAY), 120000);
    await sleep(500);
    bytes.push(transferred);
    warm.push(await firstFrame(page, url));
    await context.close();
  }
  return { bytes, cold, warm };
}

// Records the game's frames for `ms`: the work of each frame that drew and the time between
// display frames.
async function record(page, ms, during = async () => sleep(ms)) {
  await page.evaluate(() => {
    const p = window.tiletrayPerf;
    p.work.length = 0;
    p.intervals.length = 0;
    p.drawnWork.length = 0;
    p.recording = true;
  });
  await during();
  return page.evaluate(() => {
    const p = window.tiletrayPerf;
    p.recording = false;
    return { work: [...p.work], drawn: [...p.drawnWork], intervals: [...p.intervals] };
  });
}

async function frameRuns(browser, url) {
  const rest = [], flying = [];
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.createBrowserContext();
    const page = await phone(context, { ...PHONE, deviceScaleFactor: 2 });
    await page.goto(url, { waitUntil: "load" });
    await tapButton(page, PLAY, 120000);
    await followCoachMarks(page);
    await tapButton(page, OK);
    const s = await waitStill(page, "the lifted remove booster", (st) =>
      focusOnly(st) && button(st, "Game/View/FocusParent/Remove"));
    await tapRect(page, button(s, "Game/View/FocusParent/Remove"));
    await waitFor(page, "the booster's lesson to end", (st) => !st.popups.length);
    await settle(page, "the board");
    rest.push(await record(page, 2000));
    flying.push(await record(page, 0, async () => {
      for (let t = 0; t < 8; t++) {
        const st = await state(page);
        const card = st.cards.find((c) => c.free);
        if (!card || st.level.ended) break;
        await tapRect(page, card);
        await sleep(300);
      }
    }));
    await context.close();
  }
  const summary = (runs, key) => ({
    median: median(runs.map((r) => median(r[key]))),
    p95: median(runs.map((r) => quantile(r[key], 0.95))),
    frames: median(runs.map((r) => r[key].length)),
  });
  return {
    rest: { work: summary(rest, "work"), drawn: summary(rest, "drawn"), interval: summary(rest, "intervals") },
    flying: { work: summary(flying, "work"), drawn: summary(flying, "drawn"), interval: summary(flying, "intervals") },
  };
}

// Ten levels in a row after the tutorial: the first adventure level, then nine replays of it, so
// the pictures and texts the game keeps are the same each time and any growth is a leak. The
// page's memory after each: the game's heap in use, the WebAssembly memory and the JavaScript
// heap (after a garbage collection).
async function memoryRun(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await phone(context);
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  await page.goto(url, { waitUntil: "load" });
  const samples = [];
  const sample = async (label) => {
    await sleep(1000);
    await cdp.send("HeapProfiler.collectGarbage");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const js = metrics.find((m) => m.name === "JSHeapUsedSize").value;
    const st = await state(page);
    const wasm = await page.evaluate(() => (Module.HEAP8 ? Module.HEAP8.length : 0));
    samples.push({ label, heapUsed: st.heap.used, wasmMemory: wasm, jsHeap: js, textureBytes: st.heap.textureBytes,
      stripBytes: st.heap.stripBytes, texturesMade: st.heap.texturesMade });
  };
  await tapButton(page, PLAY, 120000);
  await followCoachMarks(page);
  await tapButton(page, OK);
  const lifted = await waitStill(page, "the lifted booster", liftedBooster);
  await tapRect(page, liftedBooster(lifted));
  await waitFor(page, "the booster's lesson to end", (st) => !st.popups.length);
  await playLevel(page);
  for (let level = 1; level < 4; level++) await playTutorialLevel(page, level);
  await waitFor(page, "home after the tutorial", (s) => s.scene.endsWith("Home") && button(s, PLAY), 60000);
  await tapButton(page, PLAY);
  for (let play = 1; play <= PLAYS; play++) {
    await waitFor(page, `play ${play} of the first level`, (s) =>
      s.level && s.level.mode === "adventure" && s.level.number === 0 && s.level.loaded && !s.level.ended &&
      s.cards.length > 0, 60000);
    await playLevel(page);
    const end = await waitFor(page, "the level's end", (s) =>
      s.buttons.some((b) => b.on && /\/(Cleared|Revive)\/Frame\/Button(Replay|Close)$/.test(b.path)), 60000);
    await sample(`play ${play}`);
    if (play === PLAYS) break;
    const close = end.buttons.find((b) => b.on && b.path.endsWith("Revive/Frame/ButtonClose"));
    if (close) await tapButton(page, close.path);
    await tapButton(page, "Cleared/Frame/ButtonReplay", 30000);
  }
  await context.close();
  return samples;
}

const server = await startServer();
const { browser, userDataDir } = await launch({ extraArgs: ["--enable-precise-memory-info"] });
const out = { runs: RUNS };
try {
  if (!args.includes("--memory-only")) {
    out.load = await loadRuns(browser, server.url);
    out.frames = await frameRuns(browser, server.url);
  }
  if (!args.includes("--skip-memory")) out.memory = await memoryRun(browser, server.url);
} finally {
  await browser.close().catch(() => {});
  await stopServer(server);
  removeProfile(userDataDir);
}
keep("bench.json", JSON.stringify(out, null, 1) + "\n");

const ms = (v) => (Number.isFinite(v) ? v.toFixed(1) + " ms" : "-");
const mb = (v) => (v / 1048576).toFixed(2) + " MiB";
console.log(`| measure (median of ${RUNS}) | value | goal |`);
console.log("| --- | --- | --- |");
if (out.load) {
  console.log(`| first visit, bytes transferred | ${mb(median(out.load.bytes))} | <= 4 MB |`);
  console.log(`| navigation to first frame, cold cache | ${ms(median(out.load.cold))} | |`);
  console.log(`| navigation to first frame, warm cache | ${ms(median(out.load.warm))} | <= 1.5 s |`);
}
for (const [name, f] of out.frames ? [["at rest", out.frames.rest], ["cards flying", out.frames.flying]] : []) {
  console.log(`| game screen ${name}: work of a drawn frame (p95) | ${ms(f.drawn.median)} (${ms(f.drawn.p95)}), ${f.drawn.frames} drawn | <= 16.7 ms |`);
  console.log(`| game screen ${name}: time between display frames (p95) | ${ms(f.interval.median)} (${ms(f.interval.p95)}) | |`);
}
if (out.memory) {
  const first = out.memory[1], last = out.memory[out.memory.length - 1];
  for (const [name, key] of [["game heap in use", "heapUsed"], ["WebAssembly memory", "wasmMemory"], ["JavaScript heap", "jsHeap"]]) {
    console.log(`| ${name} after level 2 / ${PLAYS} (one run) | ${mb(first[key])} / ${mb(last[key])} | no growth |`);
  }
}
console.log(`(details: ${join(OUTPUT, "bench.json")})`);
