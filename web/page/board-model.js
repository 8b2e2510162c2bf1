// The board the page edits: its cell texts, row by row, read from a board
// file's bytes as the engine reads them, written back as a board file, with
// the edits kept for undo and redo.
//
// Texts hold one character a byte (Latin-1), so that every byte of a cell's
// text goes back to the engine as it came.
"use strict";

var Brenlow3Page = Brenlow3Page || {};

(function (page) {
    // Lines end at CR LF, a lone CR or a lone LF; a line end at the very end
    // does not start another row. The board is as wide as its longest line
    // and never narrower than two columns; missing cells are blank.
    // One character a byte.
    function textOfBytes(bytes) {
        let text = "";
        for (let i = 0; i < bytes.length; i += 65536) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(bytes.length, i + 65536)));
        }
        return text;
    }

    function parseBoard(bytes) {
        const text = textOfBytes(bytes);
        const lines = text.split(/\r\n|\r|\n/);
        if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
        let columns = 2;
        const fields = lines.map((line) => {
            const f = line.split(",");
            if (f.length > columns) columns = f.length;
            return f;
        });
        const rows = fields.length;
        const cells = new Array(rows * columns).fill("");
        for (let y = 0; y < rows; ++y) {
            const f = fields[y];
            for (let x = 0; x < f.length; ++x) cells[y * columns + x] = f[x];
        }
        return new Board(rows, columns, cells);
    }

    function bytesOfText(text) {
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
        return bytes;
    }

    class Board {
        constructor(rows, columns, cells) {
            this.rows = rows;
            this.columns = columns;
            this.cells = cells || new Array(rows * columns).fill("?");
        }
        text(row, column) {
            return this.cells[row * this.columns + column];
        }
        inside(row, column) {
            return row >= 0 && row < this.rows && column >= 0 && column < this.columns;
        }
        // The board file: every row of every column, each line ended by CR LF.
        toBytes() {
            const parts = [];
            for (let y = 0; y < this.rows; ++y) {
                parts.push(this.cells.slice(y * this.columns, (y + 1) * this.columns).join(","));
            }
            return bytesOfText(parts.length ? parts.join("\r\n") + "\r\n" : "");
        }
        // "M" cells, and every cell: what the mine total is checked against.
        countOf(text) {
            let n = 0;
            for (const t of this.cells) if (t === text) ++n;
            return n;
        }
    }

    // The edits of a board: each change of one cell's text, grouped into
    // steps (a stroke of the pointer is one step), undone and redone whole.
    class History {
        constructor() {
            this.done = [];
            this.undone = [];
            this.open = null;
        }
        begin() {
            if (!this.open) this.open = [];
        }
        record(index, before, after) {
            const step = this.open || [];
            step.push({index, before, after});
            if (!this.open) this.push(step);
        }
        end() {
            if (this.open && this.open.length) this.push(this.open);
            this.open = null;
        }
        push(step) {
            this.done.push(step);
            this.undone = [];
        }
        // The step undone (its changes to apply backwards), or null.
        undo() {
            const step = this.done.pop();
            if (step) this.undone.push(step);
            return step || null;
        }
        redo() {
            const step = this.undone.pop();
            if (step) this.done.push(step);
            return step || null;
        }
        clear() {
            this.done = [];
            this.undone = [];
            this.open = null;
        }
    }

    // The mine total a board opens with, as the window chooses it: that of
    // the standard game of its size (9x9: 10, 16x16: 40, 16x30 and 30x16:
    // 99), none for any other size until a person sets one.
    function standardMineTotal(rows, columns) {
        if (rows === 9 && columns === 9) return 10;
        if (rows === 16 && columns === 16) return 40;
        if ((rows === 16 && columns === 30) || (rows === 30 && columns === 16)) return 99;
        return null;
    }

    // The text a key gives a cell, as in the window: 0-8, M, N, ?, and
    // space, Delete or Backspace for a blank; undefined for any other key.
    function textForKey(key) {
        if (/^[0-8]$/.test(key)) return key;
        if (key === "m" || key === "M") return "M";
        if (key === "n" || key === "N") return "N";
        if (key === "?") return "?";
        if (key === " " || key === "Delete" || key === "Backspace") return "";
        return undefined;
    }

    page.parseBoard = parseBoard;
    page.bytesOfText = bytesOfText;
    page.textOfBytes = textOfBytes;
    page.Board = Board;
    page.History = History;
    page.standardMineTotal = standardMineTotal;
    page.textForKey = textForKey;
})(Brenlow3Page);
