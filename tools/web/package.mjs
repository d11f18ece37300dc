#!/usr/bin/env node
// Puts the page around a linked web build: copies the page, the app manifest, the icons and
// the service worker into the build folder, writes into the page and the worker the list of
// the build's files with their content hashes (so a new build replaces what browsers keep),
// and stores gzip and brotli copies beside every file that compresses, for the server.
//
//   node tools/web/package.mjs [--out build/web] [--page web]
//
// Prints each file with its size, compressed sizes and the total a first visit downloads.
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const OUT = resolve(option("--out", join(ROOT, "build/web")));
const PAGE = resolve(option("--page", join(ROOT, "web")));
// The linker's outputs; game.data holds the packed assets and fonts.
const GAME = ["game.js", "game.wasm", "game.data"];
const COMPRESSIBLE = /\.(js|wasm|data|html|webmanifest|json)$/;

const hashOf = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

function fail(message) {
  console.error("package: " + message);
  process.exit(1);
}

for (const name of ["game.js", "game.wasm"]) {
  if (!existsSync(join(OUT, name))) fail(`${join(OUT, name)} is missing: link the game first (./dev web)`);
}

// Every file a browser gets, as [path below OUT, bytes], the page and worker last.
const files = new Map();
for (const name of GAME) {
  if (existsSync(join(OUT, name))) files.set(name, readFileSync(join(OUT, name)));
}
files.set("manifest.webmanifest", readFileSync(join(PAGE, "manifest.webmanifest")));
// The developer page that offers the game's kept files (analytics events) for download.
files.set("dev.html", readFileSync(join(PAGE, "dev.html")));
for (const icon of readdirSync(join(PAGE, "icons")).filter((n) => n.endsWith(".png")).sort()) {
  files.set("icons/" + icon, readFileSync(join(PAGE, "icons", icon)));
}

const build = { files: {} };
for (const [path, bytes] of files) build.files[path] = { size: bytes.length, hash: hashOf(bytes) };
let page = readFileSync(join(PAGE, "index.html"), "utf8");
const buildLine = "const BUILD = null; // @build";
if (!page.includes(buildLine)) fail("web/index.html has lost its build line");
page = page.replace(buildLine, "const BUILD = " + JSON.stringify(build) + ";");
files.set("index.html", Buffer.from(page));

const list = [...files].map(([path, bytes]) => [path, hashOf(bytes)]);
const version = hashOf(Buffer.from(JSON.stringify(list)));
let worker = readFileSync(join(PAGE, "sw.js"), "utf8");
if (!worker.includes('"@version@"') || !worker.includes("const FILES = []; // @files")) {
  fail("web/sw.js has lost its version or file lines");
}
worker = worker.replace('"@version@"', JSON.stringify(version))
  .replace("const FILES = []; // @files", "const FILES = " + JSON.stringify(list, null, 1) + ";");
files.set("sw.js", Buffer.from(worker));

mkdirSync(join(OUT, "icons"), { recursive: true });
const rows = [];
const total = { raw: 0, gzip: 0, brotli: 0 };
for (const [path, bytes] of files) {
  const target = join(OUT, path);
  if (!GAME.includes(path)) writeFileSync(target, bytes);
  for (const ext of [".gz", ".br"]) rmSync(target + ext, { force: true });
  let gz = bytes.length, br = bytes.length;
  if (COMPRESSIBLE.test(path)) {
    const gzipped = gzipSync(bytes, { level: 9 });
    const brotli = brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: 11,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        [constants.BROTLI_PARAM_LGWIN]: 24,
      },
    });
    // Only where it pays: a copy no smaller than the file is never sent.
    if (gzipped.length < bytes.length) {
      writeFileSync(target + ".gz", gzipped);
      gz = gzipped.length;
    }
    if (brotli.length < bytes.length) {
      writeFileSync(target + ".br", brotli);
      br = brotli.length;
    }
  }
  total.raw += bytes.length;
  total.gzip += gz;
  total.brotli += br;
  rows.push({ path, bytes: bytes.length, gzip: gz, brotli: br, hash: hashOf(bytes) });
}
writeFileSync(join(OUT, "build.json"), JSON.stringify({ version, files: rows, total }, null, 1) + "\n");

const kb = (n) => (n / 1024).toFixed(1).padStart(9) + " KiB";
console.log(`packaged ${relative(process.cwd(), OUT) || "."} (version ${version})`);
for (const r of rows) console.log(`  ${r.path.padEnd(24)}${kb(r.bytes)}${kb(r.gzip)} gz${kb(r.brotli)} br`);
console.log(`  ${"all".padEnd(24)}${kb(total.raw)}${kb(total.gzip)} gz${kb(total.brotli)} br`);
