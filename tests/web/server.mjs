// The page's server for the browser tests and the budget: the static files of one folder on 127.0.0.1, and
// nothing else. `stop` and `start` again keep the port, so that a page can be reloaded without a network.
// By default it sends no caching headers at all; `cacheControl` sends that Cache-Control with every file, and
// `lastModified` sends the file's time and answers If-Modified-Since as python's http.server does (no
// Cache-Control: the browser then keeps a file fresh for a tenth of its age).
import { readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream" };

export function staticServer(folder, { cacheControl = null, lastModified = false } = {}) {
  let server = null;
  let port = 0;
  return {
    get origin() { return `http://127.0.0.1:${port}`; },
    async start() {
      server = createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
        const file = path.join(folder, path.normalize(name).replace(/^(\.\.[/\\])+/, ""));
        try {
          const body = readFileSync(file);
          const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream" };
          if (cacheControl) headers["Cache-Control"] = cacheControl;
          if (lastModified) {
            const seconds = Math.floor(statSync(file).mtimeMs / 1000);
            headers["Last-Modified"] = new Date(seconds * 1000).toUTCString();
            const since = Date.parse(request.headers["if-modified-since"] || "");
            if (since >= seconds * 1000) {
              response.writeHead(304, headers);
              response.end();
              return;
            }
          }
          response.writeHead(200, headers);
          response.end(body);
        } catch {
          response.writeHead(404);
          response.end();
        }
      });
      await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
      port = server.address().port;
    },
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
