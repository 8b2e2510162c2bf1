// The analyser page in Debian's headless Chromium (driven by npm's
// playwright-core; no browser is downloaded), served on 127.0.0.1 as
// tools/run-web serves it: window.brenlow3.analyse and the editor give the
// command line's JSON, the page answers input while a long count runs and
// a newer board cancels it, the address carries the position, the mine
// total defaults from the board's size, and the view exports as PNG.
//
// Environment: BRENLOW3_CLI, BRENLOW3_WEB_SITE, BRENLOW3_WEB_TOOLS (the
// node_modules folder with playwright-core), BRENLOW3_CHROMIUM.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {spawnSync} = require("node:child_process");

const {chromium} = require(path.join(process.env.BRENLOW3_WEB_TOOLS, "playwright-core"));
const {serve} = require(path.join(__dirname, "..", "..", "web", "serve.js"));
const {randomBoard, randomlyOpenedBoard} = require("./random_boards.js");

const cli = process.env.BRENLOW3_CLI;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "brenlow3-page-"));

// The command line's JSON for `text` saved as `name` (in the test's folder).
function cliJson(command, name, text, mines) {
    fs.writeFileSync(path.join(folder, name), text, "latin1");
    const args = [command, name, "--json"];
    if (mines !== null && mines !== undefined) args.push("--mines", String(mines));
    const run = spawnSync(cli, args, {cwd: folder, encoding: "utf8", maxBuffer: 1 << 30});
    assert.strictEqual(run.status, 0, `${command} ${name}: ${run.stderr}`);
    return JSON.parse(run.stdout);
}

// Whether this build's command line gives advice at all.
const cliAdvises = spawnSync(cli, ["advise", "--help"], {encoding: "utf8"}).status === 0;

let server;
let browser;
let address;

test.before(async () => {
    server = await serve(process.env.BRENLOW3_WEB_SITE, 0);
    address = `http://127.0.0.1:${server.address().port}/`;
    browser = await chromium.launch({
        executablePath: process.env.BRENLOW3_CHROMIUM,
        headless: true,
        // As root (CI) Chromium runs only without its sandbox.
        args: ["--no-sandbox", "--disable-gpu"],
    });
});

test.after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(folder, {recursive: true, force: true});
});

async function openPage(url) {
    const context = await browser.newContext({viewport: {width: 1200, height: 760}, acceptDownloads: true});
    const page = await context.newPage();
    const failures = [];
    page.on("pageerror", (error) => failures.push(error.message));
    await page.goto(url || address);
    await page.waitForFunction(() => window.brenlow3 !== undefined);
    page.failures = failures;
    return page;
}

// Until the board on screen (opened from a file a moment later, or edited)
// is analysed.
const idle = (page) => page.waitForFunction(() => {
    const s = window.brenlow3.state();
    return s.current && !s.busy;
}, null, {timeout: 240000});
const shown = (page) => page.evaluate(() => window.brenlow3.state());

test("analyse gives the command line's JSON, with and without a mine total", async () => {
    const page = await openPage();
    const boards = [
        ["expert.csv", fs.readFileSync(path.join(process.env.BRENLOW3_TEST_DATA, "peer-boards", "037-mstl-16x30.csv"), "latin1")],
        ["inconsistent.csv", "1,1,?,?\r\n?,?,?,?\r\n9,?,?,?\r\n?,?,?,?\r\n"],
    ];
    for (let seed = 1; seed <= 6; ++seed) boards.push([`random-${seed}.csv`, randomBoard(seed).text]);
    for (const [name, text] of boards) {
        for (const mines of [null, 12]) {
            const answer = await page.evaluate(([t, n, m]) => window.brenlow3.analyse(t, {name: n, mines: m}),
                                               [text, name, mines]);
            assert.deepStrictEqual(answer.probabilities, cliJson("probabilities", name, text, mines), `${name} ${mines}`);
            if (cliAdvises) {
                assert.deepStrictEqual(answer.advice, cliJson("advise", name, text, mines), `${name} ${mines}`);
            } else {
                assert.strictEqual(answer.advice, null);
            }
        }
    }
    // A failure rejects with the engine's text.
    const failure = await page.evaluate(() => window.brenlow3.analyse("?\n".repeat(32768)).then(
        () => "resolved", (error) => error.message));
    assert.match(failure, /32767/);
    assert.deepStrictEqual(page.failures, []);
    await page.close();
});

test("the editor: open a file, edit by click and keys, undo and redo, save", async () => {
    const page = await openPage();
    const text = randomBoard(11, 9, 9).text;
    fs.writeFileSync(path.join(folder, "nine.csv"), text, "latin1");
    await page.setInputFiles("#file", path.join(folder, "nine.csv"));
    await idle(page);
    let state = await shown(page);
    assert.strictEqual(state.mines, 10, "a 9x9 board opens with the standard total");
    assert.deepStrictEqual(state.probabilities, cliJson("probabilities", "nine.csv", text, 10));

    // Click the first cell (the cursor), type a mine, move right, type a 2.
    const box = await page.locator("#scroller").boundingBox();
    await page.mouse.click(box.x + 10, box.y + 10);
    await page.keyboard.press("m");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("2");
    await idle(page);
    state = await shown(page);
    const lines = state.text.split("\r\n");
    assert.deepStrictEqual(lines[0].split(",").slice(0, 2), ["M", "2"]);
    assert.deepStrictEqual(state.probabilities, cliJson("probabilities", "nine.csv", state.text, 10));

    // Undo twice: the cells as they were; redo once: the mine is back.
    await page.keyboard.press("Control+z");
    await page.keyboard.press("Control+z");
    await idle(page);
    state = await shown(page);
    assert.deepStrictEqual(state.text.split("\r\n")[0].split(",").slice(0, 2), text.split("\r\n")[0].split(",").slice(0, 2));
    await page.keyboard.press("Control+y");
    await idle(page);
    state = await shown(page);
    assert.strictEqual(state.text.split("\r\n")[0].split(",")[0], "M");
    assert.deepStrictEqual(state.probabilities, cliJson("probabilities", "nine.csv", state.text, 10));

    // A paint tool sets the clicked cell.
    await page.selectOption("#tool", "N");
    await page.mouse.click(box.x + 10 + 28 * 2, box.y + 10);
    await idle(page);
    state = await shown(page);
    assert.strictEqual(state.text.split("\r\n")[0].split(",")[2], "N");

    // Save: the board file, as shown.
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
    const saved = fs.readFileSync(await download.path(), "latin1");
    assert.strictEqual(saved, state.text);
    assert.strictEqual(download.suggestedFilename(), "nine.csv");
    assert.deepStrictEqual(page.failures, []);
    await page.close();
});

test("the mine total defaults from the board's size", async () => {
    const page = await openPage();
    for (const [rows, columns, total] of [[9, 9, 10], [16, 16, 40], [16, 30, 99], [30, 16, 99], [10, 10, null]]) {
        await page.evaluate(([t]) => window.brenlow3.load(t, "b.csv"), [randomBoard(3, rows, columns).text]);
        assert.strictEqual((await shown(page)).mines, total, `${rows}x${columns}`);
    }
    await page.close();
});

test("the page answers input while a long count runs, and a newer board cancels it", async () => {
    const page = await openPage();
    const slow = randomlyOpenedBoard(40, 0.15, 0.4, 1);
    await page.evaluate(([t]) => window.brenlow3.load(t, "slow.csv"), [slow]);
    assert.strictEqual((await shown(page)).busy, true);
    // Input is answered at once: the cursor moves while the count goes on.
    const box = await page.locator("#scroller").boundingBox();
    const started = Date.now();
    await page.mouse.click(box.x + 10, box.y + 10);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowRight");
    let state = await shown(page);
    assert.deepStrictEqual(state.cursor, {row: 1, column: 1});
    assert.strictEqual(state.busy, true, "the count should still be running");
    assert.ok(Date.now() - started < 1500, `input took ${Date.now() - started} ms`);

    // An edit starts a newer count and ends the one in flight.
    await page.keyboard.press("?");
    state = await shown(page);
    assert.strictEqual(state.cancelled, 1);
    // A newer board again: its small count answers at once.
    const small = randomBoard(5).text;
    const before = Date.now();
    await page.evaluate(([t]) => window.brenlow3.load(t, "small.csv"), [small]);
    await idle(page);
    state = await shown(page);
    assert.strictEqual(state.cancelled, 2);
    assert.ok(Date.now() - before < 5000);
    assert.deepStrictEqual(state.probabilities, cliJson("probabilities", "small.csv", small, null));
    assert.deepStrictEqual(page.failures, []);
    await page.close();
});

test("the address carries the board and its total; the view exports as PNG", async () => {
    const page = await openPage();
    const text = randomBoard(21, 12, 20).text;
    await page.evaluate(([t]) => window.brenlow3.load(t, "linked.csv", 31), [text]);
    await idle(page);
    await page.waitForFunction(() => location.hash.startsWith("#board="));
    const url = await page.evaluate(() => location.href);
    const other = await openPage(url);
    await idle(other);
    const state = await shown(other);
    assert.strictEqual(state.text, text);
    assert.strictEqual(state.mines, 31);
    assert.deepStrictEqual(state.probabilities, cliJson("probabilities", "board.csv", text, 31));

    const [download] = await Promise.all([other.waitForEvent("download"), other.click("#png")]);
    const png = fs.readFileSync(await download.path());
    assert.deepStrictEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    await other.close();
    await page.close();
});

test("a 1000x1000 board with its mine total is analysed and shown", async () => {
    const page = await openPage();
    const {text, mines} = randomBoard(7, 1000, 1000);
    await page.evaluate(([t, m]) => window.brenlow3.load(t, "large.csv", m), [text, mines]);
    await idle(page);
    const state = await shown(page);
    assert.strictEqual(state.error, null);
    const expected = cliJson("probabilities", "large.csv", text, mines);
    assert.strictEqual(state.probabilities.placements, expected.placements);
    assert.deepStrictEqual(state.probabilities.probabilities[0], expected.probabilities[0]);
    assert.deepStrictEqual(state.probabilities.probabilities[999], expected.probabilities[999]);
    assert.deepStrictEqual(state.probabilities.safe, expected.safe);
    // Scrolled to the far corner, the view draws the cells there.
    await page.evaluate(() => {
        const s = document.getElementById("scroller");
        s.scrollTop = s.scrollHeight;
        s.scrollLeft = s.scrollWidth;
    });
    const box = await page.locator("#scroller").boundingBox();
    const inner = await page.evaluate(() => {
        const s = document.getElementById("scroller");
        return {width: s.clientWidth, height: s.clientHeight};
    });
    await page.mouse.move(box.x + inner.width - 5, box.y + inner.height - 5);
    assert.match((await shown(page)).hover, /row 1000, column 1000/);
    assert.deepStrictEqual(page.failures, []);
    await page.close();
});

test("the advice and solve layers give the command line's advice and marks", async () => {
    const page = await openPage();
    const text = fs.readFileSync(path.join(process.env.BRENLOW3_TEST_DATA, "peer-boards", "037-mstl-16x30.csv"), "latin1");
    await page.evaluate(([t]) => window.brenlow3.load(t, "expert.csv"), [text]);
    await idle(page);
    assert.strictEqual((await shown(page)).mines, 99);

    await page.check('input[name="layer"][value="advice"]');
    await idle(page);
    let state = await shown(page);
    assert.deepStrictEqual(state.advice, cliJson("advise", "expert.csv", text, 99));
    assert.match(await page.textContent("#advice-panel"), /Best move/);

    await page.check('input[name="layer"][value="solve"]');
    await idle(page);
    state = await shown(page);
    const run = spawnSync(cli, ["solve", "expert.csv", "--board-out", "solved.csv", "--counts-out", "counts.csv",
                                "--marks-out", "marks.csv"], {cwd: folder, encoding: "utf8"});
    assert.strictEqual(run.status, 0, run.stderr);
    const codes = {given: 0, unknown: 1, mine: 2, safe: 3, "guess-mine": 4, "guess-safe": 5, conflict: 6};
    const marks = fs.readFileSync(path.join(folder, "marks.csv"), "latin1").split("\r\n").filter((l) => l)
        .map((line) => line.split(",").map((word) => codes[word]).join(""));
    assert.deepStrictEqual(state.solve.marks, marks);
    assert.deepStrictEqual(page.failures, []);
    await page.close();
});

// The editor's grid is the engine's: on the conformance boards (line ends
// of every kind, short and empty lines, odd texts) the page shows as many
// rows and columns as the command line's JSON has, and what it saves of an
// unedited board is the file's bytes.
test("the editor reads every conformance board in the engine's shape", async () => {
    const page = await openPage();
    const root = path.join(process.env.BRENLOW3_TEST_DATA, "conformance");
    for (const name of fs.readdirSync(root).sort()) {
        const file = path.join(root, name, "input.csv");
        if (!fs.existsSync(file)) continue;
        const text = fs.readFileSync(file, "latin1");
        await page.evaluate(([t]) => window.brenlow3.loadBytes(t, "input.csv", null), [text]);
        await idle(page);
        const state = await shown(page);
        assert.strictEqual(state.text, text, name);
        if (state.error) continue;  // the engine's failure, checked under node
        const rows = state.probabilities.probabilities;
        assert.strictEqual(state.rows, rows.length, name);
        if (rows.length > 0) assert.strictEqual(state.columns, rows[0].length, name);
    }
    assert.deepStrictEqual(page.failures, []);
    await page.close();
});
