// The web build in headless Chromium as a phone: a new player's tutorial by touch, progress kept
// through a reload and a killed browser, a level won to its result, a second visit with the
// network off, installability, and landscape. The steps run in order on one profile; a failed
// step names itself, keeps the browser's console log and a screenshot in build/web-tests/, and
// the steps after it are skipped. Screenshots of the way go to $TILETRAY_WEB_SHOTS.
//
//   node --test tests/web/game.test.mjs        (./dev test-web builds and runs it)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import {
  PHONE, ROOT, SITE, button, focusOnly, followCoachMarks, keep, launch, noConnection, phonePage, pickAvoidingTriples,
  pickCard, playLevel, playTutorialLevel, removeProfile, settle, startServer, state, stopServer, tapButton, tapRect,
  until, waitFor, waitInPage, waitStill, within,
} from "./lib.mjs";

// The README's pictures come from `./dev test-web --screens` (docs/screens/web); a plain run
// keeps its own.
const SHOTS = process.env.TILETRAY_WEB_SHOTS || join(ROOT, "build/web-tests/screens");
const PLAY = "Home/Screen/Pages/Content/Main/ButtonPlay";
const OK = "Game/View/Describe/Frame/ButtonOk";

let server, browser, profile, page, site;
const log = [];
let broken = null;

// A test step that names itself on failure and keeps what the browser said.
function step(name, body) {
  test(name, async (t) => {
    if (broken) {
      t.skip(`after the failed step "${broken}"`);
      return;
    }
    try {
      await body();
    } catch (e) {
      broken = name;
      const slug = name.replace(/[^a-z0-9]+/gi, "-").toLowerCase();
      const logFile = keep(`${slug}.console.log`, log.join("\n") + "\n");
      let shot = "";
      try {
        shot = join(ROOT, "build/web-tests", `${slug}.png`);
        await page.screenshot({ path: shot });
      } catch {
        shot = "(no screenshot)";
      }
      throw new Error(`step "${name}" failed: ${e.message}\n  console log: ${logFile}\n  screenshot: ${shot}`,
        { cause: e });
    }
  });
}

async function open(query = "") {
  await page.goto(server.url + query, { waitUntil: "load" });
  return waitFor(page, "the home screen", (s) => s.scene.endsWith("Home") && button(s, PLAY), 90000);
}

// The phone's picture at CSS size (one pixel per CSS pixel keeps the files small).
async function shot(name) {
  mkdirSync(SHOTS, { recursive: true });
  const vp = page.viewport();
  const client = await page.createCDPSession();
  const { data } = await client.send("Page.captureScreenshot", {
    format: "png",
    clip: { x: 0, y: 0, width: vp.width, height: vp.height, scale: 1 },
  });
  await client.detach();
  const { writeFileSync } = await import("node:fs");
  writeFileSync(join(SHOTS, name), Buffer.from(data, "base64"));
}

before(async () => {
  assert.ok(existsSync(join(SITE, "index.html")) && existsSync(join(SITE, "game.wasm")),
    `no web build in ${SITE}: run ./dev web`);
  // A copy of the build, so a step can put a new build in its place.
  site = mkdtempSync(join(tmpdir(), "tiletray-site-"));
  cpSync(SITE, site, { recursive: true, filter: (p) => !/CMakeFiles|\.ninja|CMakeCache|\.o$/.test(p) });
  server = await startServer(site);
  ({ browser, userDataDir: profile } = await launch());
  page = await phonePage(browser, log);
});

after(async () => {
  await browser?.close().catch(() => {});
  await stopServer(server);
  if (profile) removeProfile(profile);
  if (site) rmSync(site, { recursive: true, force: true });
  if (broken === null) keep("console.log", log.join("\n") + "\n");
});

step("loads and draws the home screen at the phone's pixel ratio", async () => {
  const s = await open();
  const canvas = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height,
      scrollable: document.scrollingElement.scrollHeight > innerHeight,
      loaderHidden: document.getElementById("loading").classList.contains("done"),
      firstFrame: window.tiletrayPerf.firstFrame };
  });
  assert.deepEqual([canvas.cssW, canvas.cssH], [PHONE.width, PHONE.height], "the canvas fills the page");
  assert.deepEqual([canvas.w, canvas.h], [PHONE.width * 3, PHONE.height * 3], "the canvas is sharp at 3x");
  assert.deepEqual([s.screen.w, s.screen.h], [canvas.w, canvas.h], "the game draws on the whole canvas");
  assert.equal(canvas.scrollable, false);
  assert.ok(canvas.firstFrame > 0, "the first frame was drawn");
  await waitInPage(page, "the loading bar to go", () => document.getElementById("loading").hidden, 5000);
  assert.equal(button(s, PLAY).text, "Tutorial");
  await shot("home.png");
});

step("plays the first tutorial level by touch", async () => {
  await tapButton(page, PLAY);
  const marked = await followCoachMarks(page);
  assert.ok(marked.level.coachLines >= 2, `the rule was taught first (${marked.level.coachLines} marks)`);
  // The lifted booster pulses under it until it is used.
  await settle(page, "the first description", (st) => button(st, OK));
  await shot("tutorial_describe.png");
  await tapButton(page, OK);
  const s = await waitStill(page, "the lifted remove booster", (st) =>
    focusOnly(st) && button(st, "Game/View/FocusParent/Remove"));
  const board = s.cards.length;
  await tapRect(page, button(s, "Game/View/FocusParent/Remove"));
  // The lesson's own cards went to the tray while the description showed; a player who took them
  // from the board before leaves the tray empty, and Remove has nothing to take back.
  if (s.tray.length > 0) {
    // Remove takes back the last three cards of the tray.
    const moved = Math.min(3, s.tray.length);
    const back = await waitFor(page, "the tray's last cards back on the board", (st) =>
      st.tray.length === s.tray.length - moved);
    assert.equal(back.cards.length, board + moved, "remove put the tray's last cards back on the board");
  }
  await waitFor(page, "the booster's lesson to end", (st) => !st.popups.length);
  await settle(page, "the board after the lesson");
  await shot("tutorial_board.png");
  const taps = await playLevel(page);
  assert.ok(taps >= board, `the board was cleared by taps (${taps})`);
  await waitFor(page, "the second tutorial level", (st) => st.level && st.level.number === 1);
});

// Equal once every copy of the files the game asked for is in the browser's storage.
const filesSaved = (s) => s.storage.asked > 0 && s.storage.saved === s.storage.asked;

step("keeps the tutorial's progress when the browser is killed", async () => {
  // A killed browser keeps what its storage has; the page says when the store's files are in it.
  await waitFor(page, "the store's files in the browser's storage", filesSaved, 30000);
  const gone = new Promise((r) => browser.process().once("exit", r));
  browser.process().kill("SIGKILL");
  await within("the killed browser to exit", 30000, gone);
  ({ browser } = await launch({ profile }));
  page = await phonePage(browser, log);
  await open();
  await tapButton(page, PLAY);
  const s = await waitFor(page, "a tutorial level", (st) => st.level && st.level.loaded);
  assert.equal(s.level.mode, "tutorial");
  assert.equal(s.level.number, 1, "the second tutorial level opens, the first is done");
});

// Reloads the page inside the game's write that ends the tutorial, before the browser has copied
// any of it to its storage. The page notes the write it left at.
async function reloadAtTheTutorialsEnd() {
  await page.evaluate(() => {
    const test = Module.tiletrayTest;
    test.onFlush = () => {
      const s = test.state();
      if (s.progress.mode !== "adventure") return;
      test.onFlush = null;
      sessionStorage.setItem("tiletray-reloaded-at-write", String(s.storage.asked));
      location.reload();
    };
  });
}

// Another page of the game's site that keeps the browser's storage busy, as a slow disk or a
// second tab would: its own write to the game's folder goes on until it is let go, and every
// copy of the files the game starts meanwhile waits behind it.
async function storageHolder() {
  const holder = await browser.newPage();
  await holder.goto(server.url + "dev.html", { waitUntil: "load" });
  await page.bringToFront();
  return {
    hold: () => holder.evaluate(() => new Promise((held, failed) => {
      const open = indexedDB.open("/persist");
      open.onerror = () => failed(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const store = db.transaction(["FILE_DATA"], "readwrite").objectStore("FILE_DATA");
        window.holding = true;
        window.released = new Promise((done) => { store.transaction.oncomplete = () => { db.close(); done(); }; });
        const next = () => { if (window.holding) store.get("/persist").onsuccess = next; };
        store.get("/persist").onsuccess = () => { next(); held(); };
      };
    })),
    release: async () => {
      await holder.evaluate(() => { window.holding = false; return window.released; });
      await holder.close();
    },
  };
}

step("finishes the tutorial by touch", async () => {
  const holder = await storageHolder();
  for (let level = 1; level < 3; level++) await playTutorialLevel(page, level);
  await reloadAtTheTutorialsEnd();
  const reloaded = page.waitForNavigation({ waitUntil: "load", timeout: 0 });
  await playTutorialLevel(page, 3);
  // The tutorial's end is written a moment after its last card: the storage is busy by then.
  await within("another page to hold the browser's storage", 30000, holder.hold());
  await within("the reload at the tutorial's end", 120000, reloaded);
  await within("the other page to let the storage go", 30000, holder.release());
});

step("keeps the tutorial's end through a reload right as it is written", async () => {
  const s = await waitFor(page, "the home screen", (st) => st.scene.endsWith("Home") && button(st, PLAY), 90000);
  const at = await page.evaluate(() => sessionStorage.getItem("tiletray-reloaded-at-write"));
  assert.ok(at, "the page was reloaded inside a write");
  assert.equal(button(s, PLAY).text, "Level 1", "the tutorial is done");
});

step("wins the first level and sees the result", async () => {
  await tapButton(page, PLAY);
  await waitFor(page, "the first adventure level", (s) =>
    s.level && s.level.mode === "adventure" && s.level.number === 0 && s.level.loaded && s.cards.length > 0);
  await settle(page, "the first adventure level");
  await shot("game.png");
  await playLevel(page);
  const s = await waitFor(page, "the result", (st) => st.popups.some((p) => p.endsWith("/Cleared")), 60000);
  assert.equal(s.level.lost, false, "the level was won");
  await settle(page, "the result");
  await shot("result.png");
});

const RANKED = "Home/Screen/Pages/Content/Main/ButtonRanked";
const NAME = "Username/Frame/EnterName";
const usernamePopup = (st) => st.popups.some((p) => p.endsWith("/Username"));
let rankedScore = 0;

step("plays a ranked run from the home screen by touch until it is lost", async () => {
  await tapButton(page, "Cleared/Frame/ButtonHome");
  await tapButton(page, RANKED, 60000);
  // The greedy player scores first, so the run has points to enter; then it fills the tray.
  const choose = (st) => (st.level.score > 0 ? pickAvoidingTriples(st) : pickCard(st));
  for (let level = 0; ; level++) {
    assert.ok(level < 20, "the run ended within 20 levels");
    await waitFor(page, "a ranked level", (st) =>
      (st.level && st.level.mode === "rank" && st.level.loaded && !st.level.ended && st.cards.length > 0) ||
      usernamePopup(st), 60000);
    if (usernamePopup(await state(page))) break;
    await playLevel(page, { choose });
    const end = await waitFor(page, "the next ranked level or the name entry", (st) =>
      usernamePopup(st) || (st.level && st.level.loaded && !st.level.ended), 60000);
    if (usernamePopup(end)) break;
  }
  const s = await waitStill(page, "the name field", (st) => {
    const field = button(st, NAME);
    return field && field.on ? field : null;
  });
  assert.equal(s.level.mode, "rank");
  assert.ok(s.level.lost, "the run was lost");
  assert.ok(s.level.score > 0, "the run scored");
  rankedScore = s.level.score;
  await shot("ranked_name.png");
});

step("enters a name with the phone's keyboard and finds the run on the leaderboard", async () => {
  const s = await state(page);
  await tapRect(page, button(s, NAME));
  // A phone shows its keyboard for a text box that took focus in the tap.
  await waitInPage(page, "a text box to take focus from the tap on the name field",
    () => document.activeElement && document.activeElement.tagName === "INPUT", 10000);
  // A phone's keyboard commits text without key events, as a text input method does.
  await page.keyboard.sendCharacter("Ann");
  await page.keyboard.sendCharacter("e42");
  await waitFor(page, "the typed name in the field", (st) => button(st, NAME)?.value === "Anne42", 10000);
  await shot("ranked_name_typed.png");
  // The keyboard's Done: the name goes on the board and the game goes home.
  await page.keyboard.press("Enter");
  await waitFor(page, "the home screen after the run", (st) => st.scene.endsWith("Home") && button(st, RANKED), 60000);
  await waitInPage(page, "the text box (and a phone's keyboard) to go once the name is saved",
    () => !document.activeElement || document.activeElement.tagName !== "INPUT", 10000);
  await tapButton(page, "TabLeaderboard");
  const row = await until("the run on the leaderboard", async () => {
    const texts = await page.evaluate(() => Module.tiletrayTest.texts("Home/Screen/Pages/Content/Leaderboard"));
    const name = texts.find((t) => t.text === "Anne42" && t.path.endsWith("/Name") && t.x >= 0 && t.x < PHONE.width);
    if (!name) return false;
    const rowPath = name.path.slice(0, name.path.lastIndexOf("/Card/"));
    return { name, points: texts.find((t) => t.path.startsWith(rowPath + "/") && t.path.endsWith("/Points/Value")) };
  });
  assert.equal(row.points.text, String(rankedScore), "the run's points stand by its name");
  await shot("leaderboard.png");
});

step("offers the analytics events for download on the developer page", async () => {
  const dev = await browser.newPage();
  try {
    await dev.goto(server.url + "dev.html", { waitUntil: "load" });
    await waitInPage(dev, "the developer page to read the storage", () => document.body.dataset.ready === "1", 10000);
    const text = await dev.evaluate(() => window.tiletrayDev.read("analytics.ndjson"));
    assert.ok(text, "the game's analytics file is in the browser's storage");
    const events = text.split("\n").filter((l) => l.trim()).map((l) => JSON.parse(l));
    assert.ok(events.every((e) => typeof e.name === "string" && typeof e.t === "number"), "one event a line");
    assert.ok(events.some((e) => e.name.startsWith("level_")), "the levels played are among them");
    const link = await dev.$eval("a.file", (a) => ({ name: a.download, text: a.textContent }));
    assert.equal(link.name, "analytics.ndjson");
  } finally {
    await dev.close();
  }
  await page.bringToFront();
});

step("installs as an app", async () => {
  await within("the service worker to be ready", 30000, page.evaluate(() => navigator.serviceWorker.ready));
  const client = await page.createCDPSession();
  const manifest = await client.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, [], "the manifest parses");
  const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
  await client.detach();
  assert.deepEqual(installabilityErrors, [], "Chromium finds the app installable");
});

step("takes a new build in place of the one it keeps", async () => {
  const kept = async () => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("tiletray-")));
  await within("the service worker to be ready", 30000, page.evaluate(() => navigator.serviceWorker.ready));
  const before = await kept();
  assert.equal(before.length, 1, "one build is kept");
  // A new build: the same game with one changed file, packaged again.
  const pageDir = mkdtempSync(join(tmpdir(), "tiletray-page-"));
  cpSync(join(ROOT, "web"), pageDir, { recursive: true });
  const manifest = JSON.parse(readFileSync(join(pageDir, "manifest.webmanifest"), "utf8"));
  manifest.description += " ";
  writeFileSync(join(pageDir, "manifest.webmanifest"), JSON.stringify(manifest));
  execFileSync(process.execPath, [join(ROOT, "tools/web/package.mjs"), "--out", site, "--page", pageDir]);
  rmSync(pageDir, { recursive: true, force: true });
  await page.reload({ waitUntil: "load" });
  await waitFor(page, "the home screen", (st) => st.scene.endsWith("Home"), 90000);
  let after = before;
  await until("the new build's files in place of the old", async () => {
    after = await kept();
    return after.length === 1 && after[0] !== before[0];
  }).catch(() => null);
  assert.equal(after.length, 1, "the old build's files are gone");
  assert.notEqual(after[0], before[0], "the new build is kept");
});

step("plays with the network off from the service worker", async () => {
  await page.reload({ waitUntil: "load" });
  await waitFor(page, "the home screen", (st) => st.scene.endsWith("Home"), 90000);
  const cached = await page.evaluate(async () => ({
    controlled: !!navigator.serviceWorker.controller,
    caches: await caches.keys(),
  }));
  assert.ok(cached.controlled, "the service worker controls the page");
  assert.equal(cached.caches.filter((k) => k.startsWith("tiletray-")).length, 1, "one build is cached");
  await stopServer(server);
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  const s = await waitFor(page, "the home screen offline", (st) => st.scene.endsWith("Home") && button(st, PLAY), 90000);
  assert.equal(button(s, PLAY).text, "Level 2", "the won level is kept");
  await tapButton(page, PLAY);
  const notice = await waitFor(page, "the game to say that video rewards are off", (st) => noConnection(st));
  await tapButton(page, noConnection(notice).path);
  const game = await waitFor(page, "the second level offline", (st) =>
    st.level && st.level.loaded && st.level.number === 1 && st.cards.some((c) => c.free) && st.popups.length === 0);
  const free = game.cards.find((c) => c.free);
  const still = await waitStill(page, `card ${free.id}`, (st) => st.cards.find((c) => c.id === free.id));
  await tapRect(page, still.cards.find((c) => c.id === free.id));
  await waitFor(page, "the tapped card in the tray", (st) => st.tray.length === game.tray.length + 1);
  await settle(page, "the level offline");
  await shot("offline.png");
});

step("turns to landscape and keeps the game portrait in the middle", async () => {
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
  const expectW = Math.floor((PHONE.width * 3 * 9 + 8) / 16);
  const s = await waitFor(page, "the game to follow the rotation", (st) => st.screen.h === PHONE.width * 3);
  assert.equal(s.screen.w, expectW, "portrait game area in a landscape canvas");
  const canvas = await page.$eval("#canvas", (c) => [c.width, c.height]);
  assert.deepEqual(canvas, [PHONE.height * 3, PHONE.width * 3]);
  const free = s.cards.find((c) => c.free);
  const still = await waitStill(page, `card ${free.id} after the rotation`, (st) =>
    st.screen.h === PHONE.width * 3 && st.cards.find((c) => c.id === free.id));
  const card = still.cards.find((c) => c.id === free.id);
  assert.ok(card.x > PHONE.height / 2 - 120 && card.x < PHONE.height / 2 + 120, "cards sit in the middle");
  await tapRect(page, card);
  await waitFor(page, "the tapped card in the tray", (st) => st.tray.length === still.tray.length + 1 ||
    !st.cards.some((c) => c.id === card.id));
  await settle(page, "the level in landscape");
  await shot("landscape.png");
  assert.ok((await state(page)).level.loaded);
});
