// The engine's worker: loads the WebAssembly module once and answers the
// page's requests one at a time. The page ends a worker whose count it no
// longer wants (a newer edit) and starts another, so a request is never
// cancelled from inside.
//
// Requests: {id, kind: "analyse", bytes, options} answers {id, result} (the
//   texts of engine-core.js's analyseBytes; the count is kept for "exact"
//   until the next analysis); {id, kind: "exact", row, column} answers
//   {id, exact}.
"use strict";

importScripts("brenlow3-engine.js", "engine-core.js");

const ready = createBrenlow3Engine();
let kept = 0;  // the handle of the last analysis

self.onmessage = async (event) => {
    const request = event.data;
    const engine = await ready;
    if (request.kind === "analyse") {
        release(engine, kept);
        kept = 0;
        const started = performance.now();
        let result;
        try {
            result = analyseBytes(engine, new Uint8Array(request.bytes), Object.assign({keep: true}, request.options));
        } catch (error) {
            result = {error: {kind: "failure", message: String(error && error.message || error)}};
        }
        if (result.handle) {
            kept = result.handle;
            delete result.handle;
        }
        result.milliseconds = performance.now() - started;
        self.postMessage({id: request.id, result});
    } else if (request.kind === "exact") {
        self.postMessage({id: request.id, exact: kept ? exactOf(engine, kept, request.row, request.column) : ""});
    } else if (request.kind === "ping") {
        self.postMessage({id: request.id});
    }
};
