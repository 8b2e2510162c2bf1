// The time of the page's analysis in headless Chromium: each board is opened
// in the editor `repeats` times; a line a board gives the fastest and the
// median of the worker's time (the engine, its JSON and the texts out of
// the module) and of the time until the page shows the result (with the
// transfer to the page and its parsing of the JSON).
//
//   node bench/web/page_timing.js SITE NODE_MODULES REPEATS FILE[:MINES]...
//
// SITE: the built page ($BUILD/web/site); NODE_MODULES: the folder with
// playwright-core ($BUILD/web-tools/node_modules). Chromium: /usr/bin/chromium.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const {serve} = require("../../web/serve.js");

async function main() {
    const [site, modules, repeatText, ...cases] = process.argv.slice(2);
    const {chromium} = require(path.resolve(modules, "playwright-core"));
    const repeats = Math.max(1, Number(repeatText) || 1);
    const server = await serve(site, 0);
    const browser = await chromium.launch({executablePath: "/usr/bin/chromium", args: ["--no-sandbox"]});
    try {
        const page = await browser.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await page.waitForFunction(() => window.brenlow3 !== undefined);
        for (const spec of cases) {
            const colon = spec.lastIndexOf(":");
            const file = colon > 0 ? spec.slice(0, colon) : spec;
            const mines = colon > 0 ? Number(spec.slice(colon + 1)) : null;
            const text = fs.readFileSync(file, "latin1");
            const worker = [];
            const shown = [];
            for (let r = 0; r < repeats; ++r) {
                const started = Date.now();
                await page.evaluate(([t, m]) => window.brenlow3.load(t, "board.csv", m), [text, mines]);
                await page.waitForFunction(() => {
                    const s = window.brenlow3.state();
                    return s.current && !s.busy;
                }, null, {timeout: 600000});
                shown.push(Date.now() - started);
                worker.push(await page.evaluate(() => window.brenlow3.state().milliseconds));
            }
            const sorted = (a) => a.slice().sort((x, y) => x - y);
            const w = sorted(worker);
            const s = sorted(shown);
            console.log(`${spec}: worker fastest ${w[0].toFixed(1)} ms, median ${w[w.length >> 1].toFixed(1)} ms; ` +
                        `shown fastest ${s[0]} ms, median ${s[s.length >> 1]} ms`);
        }
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
