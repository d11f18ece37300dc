// The web build served by the leaderboard server itself (tiletray-server --web): the page finds
// the world leaderboard at its own origin, registers there and fetches its run tickets, and its
// leaderboard page becomes the world's.
//
//   node --test tests/web/world.test.mjs        (./dev test-web builds the server and runs it)
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { ROOT, SITE, keep, launch, phonePage, removeProfile, until, waitFor } from "./lib.mjs";

const SERVER = process.env.TILETRAY_SERVER || join(ROOT, "build/release/tiletray-server");
const BOARD = "Home/Screen/Pages/Content/Leaderboard";

let server, browser, profile, page, data;
const log = [];

// The server on a free loopback port over a fresh SQLite file, serving the web build too.
function startLeaderboard() {
  return new Promise((resolve, reject) => {
    const child = spawn(SERVER, ["--listen", "127.0.0.1:0", "--db", "sqlite:" + join(data, "board.db"),
      "--web", SITE], { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + out)), 30000);
    const onData = (chunk) => {
      out += chunk;
      const m = out.match(/listening on (127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve({ url: `http://${m[1]}`, child });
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

before(async () => {
  assert.ok(existsSync(join(SITE, "game.wasm")), `no web build in ${SITE}: run ./dev web`);
  assert.ok(existsSync(SERVER), `no leaderboard server at ${SERVER}: run ./dev test-web`);
  data = mkdtempSync(join(tmpdir(), "tiletray-world-"));
  server = await startLeaderboard();
  ({ browser, userDataDir: profile } = await launch());
  page = await phonePage(browser, log);
});

after(async () => {
  await browser?.close().catch(() => {});
  if (server && server.child.exitCode === null) server.child.kill("SIGKILL");
  if (profile) removeProfile(profile);
  if (data) rmSync(data, { recursive: true, force: true });
  keep("world.console.log", log.join("\n") + "\n");
});

test("finds the world leaderboard at the page's own origin", async () => {
  const asked = [];
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (url.origin === server.url) asked.push(`${r.method()} ${url.pathname}`);
  });
  await page.goto(server.url + "/", { waitUntil: "load" });
  await waitFor(page, "the home screen", (s) => s.scene.endsWith("Home"), 90000);
  await until("a ranked ticket from the page's own server", () => asked.includes("POST /v1/runs/start"), 30000);
  assert.ok(asked.includes("GET /healthz"), "the page asked its server whether it keeps the board");
  assert.equal(asked.filter((a) => a === "POST /v1/players").length, 1, "registered once");
  const line = await until("the leaderboard page to be the world's", async () => {
    const texts = await page.evaluate((path) => Module.tiletrayTest.texts(path), BOARD);
    return texts.find((t) => t.text.startsWith("World · "));
  }, 30000);
  assert.match(line.text, /^World · all time/);
});
