// The page's server for the browser tests and the budget: the static files of one folder on 127.0.0.1, and
// nothing else. `stop` and `start` again keep the port, so that a page can be reloaded without a network.
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".png": "image/png", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream" };

export function staticServer(folder) {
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
          response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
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
