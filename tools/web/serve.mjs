#!/usr/bin/env node
// Serves the web build on 127.0.0.1 with the types browsers insist on (WebAssembly streams only
// as application/wasm), the compressed copies the packaging step made when the browser takes
// them, and cache rules that fit the page: files asked for with their content hash
// ("game.wasm?v=...") never change, everything else is checked again on each visit.
//
//   node tools/web/serve.mjs [--port 8080] [--root build/web]
//
// --port 0 takes a free port. Prints "serving ROOT at URL" once it listens; stops on Ctrl-C or
// SIGTERM.
import { createReadStream, existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT_DIR = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = resolve(option("--root", join(ROOT_DIR, "build/web")));
const port = Number(option("--port", "8080"));
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve: --port takes 0 to 65535, not ${option("--port")}`);
  process.exit(2);
}
if (!existsSync(join(root, "index.html"))) {
  console.error(`serve: ${root} has no index.html: build it first (./dev web)`);
  process.exit(1);
}

// A packaged build lists its files: only those are served, not what else the build folder holds
// (the compiler's files, caches).
function packagedFiles() {
  try {
    const list = JSON.parse(readFileSync(join(root, "build.json"), "utf8"));
    return new Set(list.files.map((f) => f.path));
  } catch {
    return null;
  }
}

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".css": "text/css; charset=utf-8",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
};

// The encodings the request accepts, in the order tried.
function encodings(header) {
  const accepted = new Set(
    String(header || "").split(",").map((part) => part.trim().split(";")[0].trim().toLowerCase())
      .filter((name) => name));
  return [["br", ".br"], ["gzip", ".gz"]].filter(([name]) => accepted.has(name));
}

const server = createServer((request, response) => {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  let url;
  try {
    url = new URL(request.url, "http://127.0.0.1");
  } catch {
    response.writeHead(400).end();
    return;
  }
  let path;
  try {
    path = decodeURIComponent(url.pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (path.endsWith("/")) path += "index.html";
  const file = resolve(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    response.writeHead(403).end();
    return;
  }
  let stat;
  try {
    stat = statSync(file);
  } catch {
    stat = null;
  }
  const listed = packagedFiles();
  const served = !listed || listed.has(file.slice(root.length + 1).split(sep).join("/"));
  if (!stat || !stat.isFile() || /\.(gz|br)$/.test(file) || !served) {
    response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("not found\n");
    return;
  }
  const headers = {
    "Content-Type": TYPES[extname(file).toLowerCase()] || "application/octet-stream",
    "X-Content-Type-Options": "nosniff",
    // A hashed name is one build's file forever; the rest (page, worker) is checked each visit.
    "Cache-Control": url.searchParams.has("v") ? "public, max-age=31536000, immutable" : "no-cache",
    Vary: "Accept-Encoding",
  };
  let body = file;
  let size = stat.size;
  for (const [name, ext] of encodings(request.headers["accept-encoding"])) {
    try {
      const packed = statSync(file + ext);
      if (packed.isFile()) {
        body = file + ext;
        size = packed.size;
        headers["Content-Encoding"] = name;
        break;
      }
    } catch {
      // No compressed copy of this file: the plain one goes.
    }
  }
  const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${headers["Content-Encoding"] ? "-" + headers["Content-Encoding"] : ""}"`;
  headers.ETag = etag;
  if (request.headers["if-none-match"] === etag) {
    response.writeHead(304, headers).end();
    return;
  }
  headers["Content-Length"] = size;
  response.writeHead(200, headers);
  if (request.method === "HEAD") {
    response.end();
    return;
  }
  createReadStream(body).on("error", () => response.destroy()).pipe(response);
});

server.on("error", (e) => {
  console.error(`serve: ${e.message}`);
  process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
  const address = server.address();
  console.log(`serving ${root} at http://127.0.0.1:${address.port}/`);
});
const stop = () => {
  server.close(() => process.exit(0));
  // Open keep-alive connections would hold the close back.
  server.closeAllConnections();
};
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
