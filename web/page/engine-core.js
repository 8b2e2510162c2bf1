// The calls into the engine module, shared by the page's worker
// (importScripts) and the tests under node (require).
//
// analyseBytes(module, bytes, options) writes the board's bytes (a
// Uint8Array, the file as it is) into the module's file system, analyses
// them, and gives the three lines of the answer as texts:
//   {probabilities, advice, solve}  each a JSON text (advice and solve may be "null"),
// or {error: {kind, message}}.
// options: {mines (number, or null for none), name (the board's file name,
// "board.csv" unless told), timeLimit (seconds, 0 none),
// memoryBudget (bytes, 0 none), advice (true unless false), solve (false
// unless true), keep (true: the answer's `handle` keeps the count for
// exactOf until release)}.
"use strict";

// The board is written under its own name (relative to the file system's
// root, folders made as needed), so that a failure names it as the command
// line names the file it was given.
function boardPath(module, name) {
    const path = !name || name.endsWith("/") ? "board.csv" : name;
    const slash = path.lastIndexOf("/");
    if (slash > 0) module.FS.mkdirTree(path.slice(0, slash));
    return path;
}

function analyseBytes(module, bytes, options) {
    const o = options || {};
    const mines = o.mines === undefined || o.mines === null ? -1 : Number(o.mines);
    const layers = (o.advice === false ? 0 : 1) | (o.solve ? 2 : 0);
    const path = boardPath(module, o.name);
    module.FS.writeFile(path, bytes);
    let handle = 0;
    try {
        handle = module.ccall("brenlow3_analyse", "number",
                              ["string", "number", "number", "number", "number"],
                              [path, mines, o.timeLimit || 0, o.memoryBudget || 0, layers]);
    } finally {
        module.FS.unlink(path);
    }
    if (handle === 0) return {error: {kind: "memory", message: "out of memory for the answer"}};
    const answer = module.UTF8ToString(module.ccall("brenlow3_answer", "number", ["number"], [handle]));
    const lines = answer.split("\n");
    const result = lines[0].startsWith("{\"error\":")
        ? JSON.parse(lines[0])
        : {probabilities: lines[0], advice: lines[1], solve: lines[2]};
    if (o.keep && !result.error) {
        result.handle = handle;
    } else {
        release(module, handle);
    }
    return result;
}

// The exact probability of a cell of a kept analysis (options.keep), as
// "n/d", "0" or "1"; "" for a cell without one.
function exactOf(module, handle, row, column) {
    return module.UTF8ToString(
        module.ccall("brenlow3_exact", "number", ["number", "number", "number"], [handle, row, column]));
}

function release(module, handle) {
    if (handle) module.ccall("brenlow3_release", null, ["number"], [handle]);
}

if (typeof module === "object" && module.exports) {
    module.exports = {analyseBytes, exactOf, release};
}
