// The WebAssembly engine under node against the native command line: on the
// conformance boards, the peer boards and random boards, with and without a
// mine total, the engine's probabilities are `brenlow3 probabilities --json`
// and its advice `brenlow3 advise --json` (peer and random boards) byte for
// byte, and a board that the command line cannot read fails in the
// engine too, with the same text.
//
// Environment: BRENLOW3_CLI (the command line), BRENLOW3_WEB_SITE (the
// folder of brenlow3-engine.js), BRENLOW3_TEST_DATA (tests/data).
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const {spawnSync} = require("node:child_process");

const cli = process.env.BRENLOW3_CLI;
const site = process.env.BRENLOW3_WEB_SITE;
const data = process.env.BRENLOW3_TEST_DATA;
const {analyseBytes, exactOf, release} = require(path.join(site, "engine-core.js"));
const createEngine = require(path.join(site, "brenlow3-engine.js"));
const {randomBoard} = require("./random_boards.js");

// The command line's answer for `file`: its standard output, or its failure.
function native(file, mines, cwd, command) {
    const args = [command || "probabilities", file, "--json"];
    if (mines !== null) args.push("--mines", String(mines));
    const run = spawnSync(cli, args, {cwd, encoding: "latin1", maxBuffer: 1 << 30});
    return run.status === 0 ? {out: run.stdout} : {failure: run.stderr};
}

// A mine total the board can take (M cells and some of its unknown cells),
// or one it cannot, so that both answers are checked.
function totalsFor(bytes) {
    const text = Buffer.from(bytes).toString("latin1");
    const cells = text.split(/\r\n|\r|\n/).flatMap((line) => line.split(","));
    const mines = cells.filter((c) => c === "M").length;
    const unknown = cells.filter((c) => c === "?").length;
    return [null, mines + Math.floor(unknown / 5), mines + unknown + 1];
}

function compare(engine, cwd, name, mines, advice) {
    const bytes = fs.readFileSync(path.join(cwd, name));
    const expected = native(name, mines, cwd);
    const answer = analyseBytes(engine, bytes, {name, mines, advice: Boolean(advice)});
    const label = `${name} mines=${mines}`;
    if (expected.out !== undefined) {
        assert.strictEqual(answer.error, undefined, `${label}: ${JSON.stringify(answer.error)}`);
        // Compared as bytes (latin1 keeps them), newline included.
        assert.strictEqual(Buffer.from(answer.probabilities + "\n", "utf8").toString("latin1"), expected.out,
                           label);
        if (advice) {
            const advised = native(name, mines, cwd, "advise");
            if (advised.out !== undefined) {
                assert.strictEqual(Buffer.from(answer.advice + "\n", "utf8").toString("latin1"), advised.out,
                                   `${label} advice`);
            } else {
                assert.ok(answer.advice.startsWith("{\"error\":"), `${label}: advise failed (${advised.failure})`);
            }
        }
    } else {
        assert.ok(answer.error, `${label}: the command line failed (${expected.failure}) but the engine did not`);
        if (answer.error.kind === "argument") {
            // A total the board cannot hold: the engine's text naming the
            // board, which the command line gives as a usage error of --mines.
            assert.ok(answer.error.message.startsWith(`${name}: `), `${label}: ${answer.error.message}`);
            const detail = answer.error.message.slice(name.length + 2);
            assert.ok(expected.failure.includes(`brenlow3: --mines: ${detail}\n`),
                      `${label}: ${expected.failure} against ${answer.error.message}`);
        } else {
            assert.ok(expected.failure.includes(answer.error.message),
                      `${label}: ${expected.failure} against ${answer.error.message}`);
        }
    }
}

let engine;
test.before(async () => {
    engine = await createEngine();
});

test("conformance boards, with and without a mine total", () => {
    const root = path.join(data, "conformance");
    for (const name of fs.readdirSync(root).sort()) {
        const board = path.join(name, "input.csv");
        if (!fs.existsSync(path.join(root, board))) continue;
        for (const mines of totalsFor(fs.readFileSync(path.join(root, board)))) compare(engine, root, board, mines);
    }
});

test("peer boards, with and without a mine total", () => {
    const root = path.join(data, "peer-boards");
    for (const name of fs.readdirSync(root).sort().filter((n) => n.endsWith(".csv") && n !== "INDEX.csv")) {
        for (const mines of totalsFor(fs.readFileSync(path.join(root, name)))) compare(engine, root, name, mines, true);
    }
});

test("random boards, with and without a mine total", () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "brenlow3-web-"));
    try {
        for (let seed = 1; seed <= 60; ++seed) {
            const {text, mines} = randomBoard(seed);
            const name = `random-${seed}.csv`;
            fs.writeFileSync(path.join(folder, name), text, "latin1");
            compare(engine, folder, name, null, true);
            compare(engine, folder, name, mines, true);
        }
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
});

test("boards the command line cannot read fail in the engine with the same text", () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "brenlow3-web-"));
    try {
        const cases = {
            "too-many-lines.csv": "?\n".repeat(32768),
            "number-too-large.csv": "40000,?\r\n?,?\r\n",
        };
        for (const [name, text] of Object.entries(cases)) {
            fs.writeFileSync(path.join(folder, name), text, "latin1");
            const expected = native(name, null, folder);
            assert.ok(expected.failure, `${name}: the command line read it`);
            compare(engine, folder, name, null);
        }
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
});

function gcd(a, b) {
    while (b) [a, b] = [b, a % b];
    return a;
}

// The page shows a cell's exact probability on hover: a reduced fraction
// whose nearest double is the probability of the JSON, and nothing for a
// cell that has none.
test("exact fractions of a kept analysis agree with the probabilities", () => {
    for (let seed = 1; seed <= 20; ++seed) {
        const {text, mines} = randomBoard(seed);
        const answer = analyseBytes(engine, Buffer.from(text, "latin1"), {mines, advice: false, keep: true});
        try {
            const json = JSON.parse(answer.probabilities);
            json.probabilities.forEach((row, y) => row.forEach((p, x) => {
                const exact = exactOf(engine, answer.handle, y, x);
                if (p === null) {
                    assert.strictEqual(exact, "", `seed ${seed} ${y},${x}`);
                    return;
                }
                const [n, d] = exact.includes("/") ? exact.split("/").map(BigInt) : [BigInt(exact), 1n];
                assert.strictEqual(gcd(n, d), 1n, `seed ${seed} ${y},${x}: ${exact}`);
                if (n < 2n ** 53n && d < 2n ** 53n) {
                    assert.strictEqual(Number(n) / Number(d), p, `seed ${seed} ${y},${x}: ${exact}`);
                }
            }));
            assert.strictEqual(exactOf(engine, answer.handle, -1, 0), "");
            assert.strictEqual(exactOf(engine, answer.handle, json.probabilities.length, 0), "");
        } finally {
            release(engine, answer.handle);
        }
    }
});

// A layer that fails leaves the probabilities: a key point whose text is not
// wholly a number stops the solve run (as `brenlow3 solve` fails on it), and
// the solve line carries the command line's failure text.
test("a failing solve run leaves the probabilities and says why", () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "brenlow3-web-"));
    try {
        const name = "key-point-not-a-number.csv";
        fs.writeFileSync(path.join(folder, name), "?,?,?\r\n?,2x,?\r\n?,?,?\r\n", "latin1");
        const run = spawnSync(cli, ["solve", name, "--board-out", "b.csv", "--counts-out", "c.csv"],
                              {cwd: folder, encoding: "latin1"});
        assert.notStrictEqual(run.status, 0);
        const answer = analyseBytes(engine, fs.readFileSync(path.join(folder, name)), {name, solve: true, advice: false});
        assert.strictEqual(answer.probabilities + "\n", native(name, null, folder).out);
        const solve = JSON.parse(answer.solve);
        assert.strictEqual(solve.error.kind, "conversion");
        assert.strictEqual(run.stderr, `brenlow3: ${solve.error.message}\n`);
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
});
