// The analyser page: a board to open, paste, drop or edit, analysed by the
// engine in a Web Worker after every change, and shown on the canvas with
// one of three layers. A newer change ends the worker still counting for
// an older board and starts another, so the page never waits for a count
// it no longer wants.
//
// For scripts and tests: window.brenlow3.analyse(csvText, {mines}) gives a
// Promise of {probabilities, advice}, the objects `brenlow3 probabilities
// --json` and `brenlow3 advise --json` print for that board.
"use strict";

(function (page) {
    // What a browser tab can give a count: two minutes, and 2 GiB of the
    // 4 GiB a wasm32 module can address at most.
    const TIME_LIMIT_SECONDS = 120;
    const MEMORY_BUDGET_BYTES = 2 * 1024 * 1024 * 1024;
    // Longer positions stay out of the address (browsers cut it near 2 MB).
    const LONGEST_FRAGMENT = 1000000;
    // An exact fraction shown on hover when its text is at most this long.
    const SHORT_FRACTION = 48;

    const $ = (id) => document.getElementById(id);

    // ---- The engine in its worker ----------------------------------------

    class Engine {
        constructor() {
            this.worker = new Worker("worker.js");
            this.nextId = 1;
            this.pending = new Map();
            this.ended = false;
            this.worker.onmessage = (event) => {
                const waiting = this.pending.get(event.data.id);
                if (!waiting) return;
                this.pending.delete(event.data.id);
                waiting.resolve(event.data);
            };
            this.worker.onerror = (event) => {
                event.preventDefault();
                this.fail(new Error("the engine's worker failed: " + (event.message || "unknown error")));
            };
        }
        get busy() {
            return this.pending.size > 0;
        }
        request(message, transfer) {
            if (this.ended) return Promise.reject(new Error("the engine's worker has ended"));
            const id = this.nextId++;
            return new Promise((resolve, reject) => {
                this.pending.set(id, {resolve, reject});
                this.worker.postMessage(Object.assign({id}, message), transfer || []);
            });
        }
        fail(error) {
            for (const waiting of this.pending.values()) waiting.reject(error);
            this.pending.clear();
        }
        end() {
            this.ended = true;
            this.worker.terminate();
            const cancelled = new Error("cancelled by a newer board");
            cancelled.cancelled = true;
            this.fail(cancelled);
        }
    }

    // ---- The page's state --------------------------------------------------

    const state = {
        board: null,
        name: "board.csv",
        original: null,       // the bytes as opened, until the first edit
        history: new page.History(),
        generation: 0,        // counts the changes of board and total
        engine: null,
        running: null,        // {generation, started} of the count in flight
        shown: null,          // the analysis on screen: {generation, result, probabilities, advice, marks}
        analyses: 0,          // counts finished, for the tests
        cancelled: 0,         // counts ended by a newer change
        idleWaiters: [],
        tool: "select",
    };

    const view = new page.BoardView($("scroller"), $("board"));

    function mineTotal() {
        if (!$("use-mines").checked) return null;
        const v = Number($("mines").value);
        return Number.isInteger(v) && v >= 0 ? v : null;
    }

    function layer() {
        return document.querySelector('input[name="layer"]:checked').value;
    }

    function boardBytes() {
        return state.original || state.board.toBytes();
    }

    function setStatus(text, kind) {
        const status = $("status");
        status.textContent = text;
        status.className = kind || "";
    }

    // ---- Analysis ----------------------------------------------------------

    function changed() {
        state.generation += 1;
        view.stale = true;
        analyse();
        updateAddressSoon();
    }

    function analyse() {
        if (!state.board) return;
        const generation = state.generation;
        if (state.engine && state.engine.busy) {
            state.engine.end();  // a count for an older board: not wanted any more
            state.engine = null;
            state.cancelled += 1;
        }
        if (!state.engine) state.engine = new Engine();
        const engine = state.engine;
        const wanted = layer();
        const options = {
            name: state.name,
            mines: mineTotal(),
            timeLimit: TIME_LIMIT_SECONDS,
            memoryBudget: MEMORY_BUDGET_BYTES,
            advice: wanted === "advice",
            solve: wanted === "solve",
        };
        const bytes = boardBytes().slice();
        state.running = {generation, started: performance.now(), layer: wanted};
        setStatus(`Counting ${state.board.rows}×${state.board.columns}…`, "busy");
        engine.request({kind: "analyse", bytes: bytes.buffer, options}, [bytes.buffer]).then(
            (answer) => finished(generation, wanted, answer.result),
            (error) => {
                if (error.cancelled) return;
                if (state.engine === engine) {
                    engine.end();
                    state.engine = null;
                }
                finished(generation, wanted, {error: {kind: "failure", message: error.message}});
            });
        updateButtons();
    }

    function finished(generation, wanted, result) {
        if (generation !== state.generation) return;
        state.running = null;
        state.analyses += 1;
        if (result.error) {
            // The engine may be unusable after a failure of its own.
            if (result.error.kind === "failure" && state.engine) {
                state.engine.end();
                state.engine = null;
            }
            state.shown = {generation, layer: wanted, result, error: result.error};
            view.probabilities = null;
            view.marks = null;
            view.advice = null;
            view.conflict = [];
            view.stale = false;
            setStatus(result.error.message, "failed");
        } else {
            const probabilities = JSON.parse(result.probabilities);
            const advice = JSON.parse(result.advice);
            const solve = JSON.parse(result.solve);
            state.shown = {generation, layer: wanted, result, probabilities, advice, solve};
            view.probabilities = probabilities.consistent ? probabilities.probabilities : null;
            view.conflict = probabilities.conflict || [];
            view.marks = solve && !solve.error ? solve.marks : null;
            view.advice = advice;
            view.stale = false;
            setStatus(`Counted in ${(result.milliseconds / 1000).toFixed(2)} s`);
        }
        showSummary();
        view.draw();
        updateButtons();
        for (const resolve of state.idleWaiters.splice(0)) resolve();
    }

    // ---- The side panel ----------------------------------------------------

    function shortNumber(decimal) {
        if (decimal.length <= 24) return decimal;
        return `${decimal[0]}.${decimal.slice(1, 4)}e${decimal.length - 1} (${decimal.length} digits)`;
    }

    function cellName(cell) {
        return `row ${cell[0] + 1}, column ${cell[1] + 1}`;
    }

    function percent(p) {
        return p === null || p === undefined ? "—" : (100 * p).toFixed(2) + "%";
    }

    function definitionList(pairs) {
        const dl = document.createElement("dl");
        for (const [term, value] of pairs) {
            const dt = document.createElement("dt");
            dt.textContent = term;
            const dd = document.createElement("dd");
            dd.textContent = value;
            dl.append(dt, dd);
        }
        return dl;
    }

    function section(id, title, content) {
        const box = $(id);
        box.replaceChildren();
        if (!content) return;
        const h = document.createElement("h2");
        h.textContent = title;
        box.append(h, content);
    }

    function showSummary() {
        $("legend").hidden = layer() !== "probabilities";
        const b = state.board;
        const total = mineTotal();
        const pairs = [["Board", `${b.rows} × ${b.columns}`]];
        if (total !== null) pairs.push(["Mines left", String(total - b.countOf("M"))]);
        const shown = state.shown;
        if (shown && shown.probabilities) {
            const p = shown.probabilities;
            if (p.consistent) {
                pairs.push(["Placements", shortNumber(p.placements)]);
                pairs.push(["Certain", `${p.safe.length} safe, ${p.mines.length} mines`]);
            } else {
                pairs.push(["No placement", p.reason]);
            }
        }
        section("summary", "Board", definitionList(pairs));

        if (layer() === "advice" && shown && !shown.error) {
            const a = shown.advice;
            if (!a || a.error) {
                const note = document.createElement("p");
                note.textContent = a ? a.error.message : "No advice for this board.";
                section("advice-panel", "Advice", note);
            } else if (a.consistent === false) {
                const note = document.createElement("p");
                note.textContent = "No placement: " + a.reason;
                section("advice-panel", "Advice", note);
            } else {
                const best = page.adviceBest(a);
                const rows = [];
                if (best) {
                    rows.push(["Best move", cellName(best.cell)]);
                    rows.push(["Safety", percent(best.safety)]);
                    rows.push(["Win chance", percent(best.winChance) + (best.exact ? " (exact)" : "")]);
                } else {
                    rows.push(["Best move", "none"]);
                }
                rows.push(["Certainly safe", String(page.adviceCells(a, "safe").length)]);
                rows.push(["Certain mines", String(page.adviceCells(a, "mines").length)]);
                rows.push(["Dead cells", String(page.adviceCells(a, "dead").length)]);
                rows.push(["Forced 50/50s", String(page.advicePairs(a).length)]);
                const box = document.createElement("div");
                box.append(definitionList(rows));
                const moves = Array.isArray(a.moves) ? a.moves : [];
                if (moves.length > 1) {
                    const list = document.createElement("ol");
                    for (const move of moves) {
                        const li = document.createElement("li");
                        const win = move.win_chance === null || move.win_chance === undefined
                            ? "" : `, wins ${percent(move.win_chance)}`;
                        li.textContent = `${cellName(move.cell)}: safe ${percent(move.safety)}, ` +
                                         `progress ${percent(move.progress)}${win}`;
                        list.append(li);
                    }
                    const h = document.createElement("h2");
                    h.textContent = "Moves";
                    box.append(h, list);
                }
                const legend = document.createElement("p");
                legend.textContent = "Blue frame: the best move. Green dots: certainly safe. " +
                                     "Crosses: dead cells. Yellow pairs: forced 50/50s.";
                box.append(legend);
                section("advice-panel", "Advice", box);
            }
        } else {
            section("advice-panel", "", null);
        }

        if (layer() === "solve" && shown && shown.solve && shown.solve.error) {
            const note = document.createElement("p");
            note.textContent = shown.solve.error.message;
            section("messages", "Solve", note);
        } else if (layer() === "solve" && shown && shown.solve) {
            const list = document.createElement("ul");
            for (const m of shown.solve.messages) {
                const li = document.createElement("li");
                li.textContent = m;
                list.append(li);
            }
            const legend = document.createElement("p");
            legend.textContent = "Solid: deduced. Hatched: after a guess of the search. Purple: the first contradiction.";
            const box = document.createElement("div");
            box.append(legend);
            if (shown.solve.messages.length) box.append(list);
            section("messages", "Solve", box);
        } else {
            section("messages", "", null);
        }
    }

    function drawColourBar() {
        const bar = $("colour-bar");
        const ctx = bar.getContext("2d");
        for (let x = 0; x < bar.width; ++x) {
            ctx.fillStyle = page.probabilityColour(x / (bar.width - 1));
            ctx.fillRect(x, 0, 1, bar.height);
        }
    }

    // ---- Hover: the cell's text and its probability, exact when short -----

    let hoverToken = 0;
    function showHover(cell) {
        const hover = $("hover");
        if (!cell || !state.board) {
            hover.textContent = "";
            return;
        }
        const text = state.board.text(cell.row, cell.column);
        let line = `${cellName([cell.row, cell.column])}: ${text === "" ? "blank" : JSON.stringify(text)}`;
        const current = state.shown && state.shown.generation === state.generation;
        const p = current && layer() === "probabilities" ? view.probability(cell.row, cell.column) : null;
        if (p !== null) line += ` — ${percent(p)}`;
        hover.textContent = line;
        if (p === null || !state.engine || state.engine.busy) return;
        const token = ++hoverToken;
        state.engine.request({kind: "exact", row: cell.row, column: cell.column}).then((answer) => {
            if (token !== hoverToken || !answer.exact) return;
            const exact = answer.exact.length <= SHORT_FRACTION
                ? `exact ${answer.exact}` : `exact fraction of ${answer.exact.length} characters`;
            hover.textContent = `${line} (${exact})`;
        }, () => {});
    }

    // ---- Editing -------------------------------------------------------------

    function setCell(row, column, text) {
        const b = state.board;
        if (!b.inside(row, column)) return false;
        const index = row * b.columns + column;
        if (b.cells[index] === text) return false;
        state.history.record(index, b.cells[index], text);
        b.cells[index] = text;
        state.original = null;
        return true;
    }

    function applyStep(step, forward) {
        if (!step) return;
        const changes = forward ? step : step.slice().reverse();
        for (const c of changes) state.board.cells[c.index] = forward ? c.after : c.before;
        state.original = null;
        changed();
        view.draw();
    }

    function undo() {
        applyStep(state.history.undo(), false);
    }

    function redo() {
        applyStep(state.history.redo(), true);
    }

    let stroke = null;
    function pointerDown(event) {
        if (event.button !== 0 || !state.board) return;
        const cell = view.cellAtEvent(event);
        if (!cell) return;
        $("scroller").focus();
        view.cursor = cell;
        if (state.tool !== "select") {
            state.history.begin();
            stroke = cell;
            if (setCell(cell.row, cell.column, state.tool)) changed();
        }
        view.draw();
        event.preventDefault();
    }

    function pointerMove(event) {
        const cell = view.cellAtEvent(event);
        showHover(cell);
        if (!stroke || !cell || (cell.row === stroke.row && cell.column === stroke.column)) return;
        // Every cell on the line between two pointer positions.
        const steps = Math.max(Math.abs(cell.row - stroke.row), Math.abs(cell.column - stroke.column));
        let any = false;
        for (let i = 1; i <= steps; ++i) {
            const row = stroke.row + Math.round((cell.row - stroke.row) * i / steps);
            const column = stroke.column + Math.round((cell.column - stroke.column) * i / steps);
            any = setCell(row, column, state.tool) || any;
        }
        stroke = cell;
        if (any) changed();
        view.draw();
    }

    function pointerUp() {
        if (!stroke) return;
        stroke = null;
        state.history.end();
        updateButtons();
    }

    function keyDown(event) {
        if (!state.board) return;
        const cursor = view.cursor || {row: 0, column: 0};
        const moves = {ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0]};
        if (moves[event.key]) {
            const [dy, dx] = moves[event.key];
            const next = {row: cursor.row + dy, column: cursor.column + dx};
            if (state.board.inside(next.row, next.column)) {
                view.cursor = next;
                view.scrollToCell(next.row, next.column, false);
                view.draw();
                showHover(next);
            }
            event.preventDefault();
            return;
        }
        if (event.ctrlKey || event.metaKey || event.altKey) return;
        const text = page.textForKey(event.key);
        if (text === undefined) return;
        view.cursor = cursor;
        if (setCell(cursor.row, cursor.column, text)) changed();
        view.draw();
        updateButtons();
        event.preventDefault();
    }

    function globalKeys(event) {
        const inField = event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement;
        if (inField || !(event.ctrlKey || event.metaKey)) return;
        const key = event.key.toLowerCase();
        if (key === "z" && !event.shiftKey) {
            undo();
        } else if (key === "y" || (key === "z" && event.shiftKey)) {
            redo();
        } else {
            return;
        }
        updateButtons();
        event.preventDefault();
    }

    function updateButtons() {
        $("undo").disabled = state.history.done.length === 0;
        $("redo").disabled = state.history.undone.length === 0;
    }

    // ---- Opening, saving, the address, the image ----------------------------

    function load(bytes, name, mines) {
        state.board = page.parseBoard(bytes);
        state.name = name || "board.csv";
        state.original = bytes;
        state.history.clear();
        state.shown = null;
        view.probabilities = null;
        view.marks = null;
        view.advice = null;
        view.conflict = [];
        view.cursor = null;
        const standard = page.standardMineTotal(state.board.rows, state.board.columns);
        const total = mines !== undefined ? mines : standard;
        $("use-mines").checked = total !== null;
        if (total !== null) $("mines").value = String(total);
        $("drop-hint").hidden = true;
        view.setBoard(state.board);
        updateButtons();
        changed();
    }

    async function openFile(file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        load(bytes, file.name);
    }

    function download(blob, name) {
        const url = URL.createObjectURL(blob);
        const a = document.createElement("a");
        a.href = url;
        a.download = name;
        document.body.append(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 10000);
    }

    function save() {
        if (!state.board) return;
        download(new Blob([boardBytes()], {type: "text/csv"}), state.name);
    }

    function exportPng() {
        view.draw();
        $("board").toBlob((blob) => download(blob, state.name.replace(/\.[^.]*$/, "") + "-view.png"), "image/png");
    }

    let addressTimer = 0;
    let ownFragment = "";
    function updateAddressSoon() {
        clearTimeout(addressTimer);
        addressTimer = setTimeout(() => updateAddress(false), 300);
    }

    async function updateAddress(told) {
        if (!state.board) return "";
        const fragment = await page.encodePosition(boardBytes(), mineTotal());
        if (fragment.length > LONGEST_FRAGMENT) {
            if (told) setStatus(`The position is too long for an address (${fragment.length} characters)`, "failed");
            return "";
        }
        ownFragment = "#" + fragment;
        history.replaceState(null, "", ownFragment);
        if (told) setStatus(`The address holds the position (${fragment.length} characters)`);
        return location.href;
    }

    async function openFragment() {
        if (!location.hash || location.hash === ownFragment) return false;
        try {
            const position = await page.decodePosition(location.hash);
            if (!position) return false;
            ownFragment = location.hash;
            load(position.bytes, "board.csv", position.mines);
            return true;
        } catch (error) {
            setStatus("The address holds no readable position: " + error.message, "failed");
            return false;
        }
    }

    function newBoard() {
        const answer = prompt("Rows × columns of unknown cells", "16x30");
        const m = answer && answer.match(/^\s*(\d+)\s*[x×,* ]\s*(\d+)\s*$/);
        if (!m) return;
        const rows = Number(m[1]);
        const columns = Number(m[2]);
        if (rows < 1 || columns < 1 || rows > 32767 || rows * columns > 4000000) {
            setStatus("A new board has 1 to 32767 rows and at most 4,000,000 cells", "failed");
            return;
        }
        load(new page.Board(rows, columns).toBytes(), "board.csv");
    }

    // ---- Set-up ------------------------------------------------------------------

    function wire() {
        drawColourBar();
        $("open").onclick = () => $("file").click();
        $("file").onchange = () => {
            if ($("file").files[0]) openFile($("file").files[0]);
            $("file").value = "";
        };
        $("new").onclick = newBoard;
        $("save").onclick = save;
        $("undo").onclick = undo;
        $("redo").onclick = redo;
        $("png").onclick = exportPng;
        $("link").onclick = async () => {
            const address = await updateAddress(true);
            if (address && navigator.clipboard) navigator.clipboard.writeText(address).catch(() => {});
        };
        $("zoom-in").onclick = () => view.setCellSize(view.cellSize * 1.25);
        $("zoom-out").onclick = () => view.setCellSize(view.cellSize / 1.25);
        $("tool").onchange = () => {
            state.tool = $("tool").value;
        };
        // "select" first: a click moves the cursor; keys set its cell.
        const select = document.createElement("option");
        select.value = "select";
        select.textContent = "select (keys edit)";
        $("tool").prepend(select);
        $("tool").value = "select";
        $("use-mines").onchange = () => state.board && changed();
        $("mines").oninput = () => $("use-mines").checked && state.board && changed();
        for (const radio of document.querySelectorAll('input[name="layer"]')) {
            radio.onchange = () => {
                view.layer = layer();
                const shown = state.shown;
                const needs = (view.layer === "solve" && !(shown && shown.solve)) ||
                              (view.layer === "advice" && !(shown && shown.layer === "advice"));
                if (needs && state.board && !state.running) analyse();
                else if (needs && state.running && state.running.layer !== view.layer) analyse();
                showSummary();
                view.draw();
            };
        }
        const scroller = $("scroller");
        scroller.addEventListener("mousedown", pointerDown);
        scroller.addEventListener("mousemove", pointerMove);
        scroller.addEventListener("mouseleave", () => showHover(null));
        window.addEventListener("mouseup", pointerUp);
        scroller.addEventListener("keydown", keyDown);
        document.addEventListener("keydown", globalKeys);
        scroller.addEventListener("wheel", (event) => {
            if (!event.ctrlKey) return;
            view.setCellSize(view.cellSize * (event.deltaY < 0 ? 1.15 : 1 / 1.15));
            event.preventDefault();
        }, {passive: false});
        scroller.addEventListener("dragover", (event) => {
            event.preventDefault();
            scroller.classList.add("dragging");
        });
        scroller.addEventListener("dragleave", () => scroller.classList.remove("dragging"));
        scroller.addEventListener("drop", (event) => {
            event.preventDefault();
            scroller.classList.remove("dragging");
            const file = event.dataTransfer.files[0];
            if (file) openFile(file);
        });
        document.addEventListener("paste", (event) => {
            if (event.target instanceof HTMLInputElement) return;
            const text = event.clipboardData.getData("text");
            if (!text) return;
            load(new TextEncoder().encode(text), "pasted.csv");
            event.preventDefault();
        });
        window.addEventListener("hashchange", openFragment);
        updateButtons();
    }

    // ---- For scripts and tests ---------------------------------------------------

    // The analysis of `csvText` (a board file's text, sent as UTF-8) with
    // options.mines as its mine total (none when absent or null), in a
    // worker of its own: {probabilities, advice}. Rejects with the engine's
    // failure text (error.kind its kind).
    async function analyseText(csvText, options) {
        const o = options || {};
        const engine = new Engine();
        try {
            const bytes = new TextEncoder().encode(String(csvText));
            const answer = await engine.request({
                kind: "analyse",
                bytes: bytes.buffer,
                options: {
                    name: o.name || "board.csv",
                    mines: o.mines === undefined ? null : o.mines,
                    timeLimit: o.timeLimit || TIME_LIMIT_SECONDS,
                    memoryBudget: MEMORY_BUDGET_BYTES,
                    advice: true,
                },
            }, [bytes.buffer]);
            const result = answer.result;
            if (result.error) {
                const error = new Error(result.error.message);
                error.kind = result.error.kind;
                throw error;
            }
            return {probabilities: JSON.parse(result.probabilities), advice: JSON.parse(result.advice)};
        } finally {
            engine.end();
        }
    }

    window.brenlow3 = {
        analyse: analyseText,
        // Opens the board file text `csvText` in the editor, as a paste does.
        load: (csvText, name, mines) => load(new TextEncoder().encode(String(csvText)), name, mines),
        // The same for a board file's bytes, given one character a byte.
        loadBytes: (text, name, mines) => load(page.bytesOfText(String(text)), name, mines),
        // Resolves once the board on screen is analysed.
        whenIdle: () => (state.running ? new Promise((resolve) => state.idleWaiters.push(resolve)) : Promise.resolve()),
        // What the page shows now.
        state: () => ({
            rows: state.board ? state.board.rows : 0,
            columns: state.board ? state.board.columns : 0,
            text: state.board ? page.textOfBytes(boardBytes()) : "",
            mines: mineTotal(),
            busy: Boolean(state.running),
            analyses: state.analyses,
            cancelled: state.cancelled,
            cursor: view.cursor,
            status: $("status").textContent,
            hover: $("hover").textContent,
            current: Boolean(state.shown && state.shown.generation === state.generation),
            probabilities: state.shown ? state.shown.probabilities || null : null,
            advice: state.shown ? state.shown.advice || null : null,
            solve: state.shown ? state.shown.solve || null : null,
            error: state.shown ? state.shown.error || null : null,
            milliseconds: state.shown ? state.shown.result.milliseconds : null,
        }),
        undo,
        redo,
        cellSize: (size) => view.setCellSize(size),
    };

    wire();
    openFragment().then((opened) => {
        if (!opened) setStatus("Open, paste or drop a board file, or make a new board.");
    });
})(Brenlow3Page);
