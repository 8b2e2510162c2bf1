// Serves the built page (a folder of static files) on 127.0.0.1 only, with
// the types a browser needs for the module (application/wasm) and nothing
// cached, and prints the address. Used by tools/run-web and the page tests.
//
//   node web/serve.js SITE [PORT]     (PORT 8000 unless told; 0: any free one)
"use strict";

const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".csv": "text/csv",
    ".json": "application/json",
};

function serve(site, port) {
    const root = path.resolve(site);
    const server = http.createServer((request, response) => {
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
        } catch {
            response.writeHead(400).end();
            return;
        }
        if (name.endsWith("/")) name += "index.html";
        const file = path.join(root, path.normalize(name));
        if (!file.startsWith(root + path.sep) || request.method !== "GET" && request.method !== "HEAD") {
            response.writeHead(404).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
                return;
            }
            response.writeHead(200, {
                "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                "Cache-Control": "no-store",
            });
            response.end(request.method === "HEAD" ? undefined : data);
        });
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => resolve(server));
    });
}

if (require.main === module) {
    const site = process.argv[2];
    const port = process.argv[3] === undefined ? 8000 : Number(process.argv[3]);
    if (!site || !Number.isInteger(port) || port < 0 || port > 65535) {
        console.error("usage: node web/serve.js SITE [PORT]");
        process.exit(2);
    }
    serve(site, port).then((server) => {
        console.log(`Brenlow3 analyser: http://127.0.0.1:${server.address().port}/`);
    }, (error) => {
        console.error(`brenlow3: cannot serve on 127.0.0.1:${port}: ${error.message}`);
        process.exit(1);
    });
}

module.exports = {serve};
