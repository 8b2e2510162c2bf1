// The board on a canvas: only the cells in sight are drawn, so that a board
// of a million cells scrolls as a small one does. The canvas stays over the
// visible part of a scrolled area as large as the whole board.
//
// Layers: "probabilities" (each "?" coloured from green, unlikely, to red,
// likely, with its percentage when the cell is large enough), "solve" (the
// cells the solve run deduced apart from those it guessed), "advice" (the
// best move, the certainly safe cells, the dead cells and the forced 50/50
// pairs).
"use strict";

var Brenlow3Page = Brenlow3Page || {};

(function (page) {
    const MARK_COLOURS = {
        2: "rgba(220, 40, 40, 0.55)",   // mine by deduction
        3: "rgba(40, 170, 60, 0.55)",   // safe by deduction
        4: "rgba(235, 130, 40, 0.55)",  // mine after a guess
        5: "rgba(120, 200, 220, 0.6)",  // safe after a guess
        6: "rgba(150, 40, 200, 0.6)",   // the first contradiction
    };

    // Green (0) through yellow to red (1).
    function probabilityColour(p) {
        const hue = 120 * (1 - p);
        return `hsl(${hue.toFixed(1)}, 75%, ${p === 0 || p === 1 ? 42 : 55}%)`;
    }

    // A percentage that never reads 0 for a cell that may be a mine, nor
    // 100 for one that may be safe.
    function percentText(p) {
        if (p === 0) return "0";
        if (p === 1) return "100";
        const v = Math.round(p * 100);
        if (v === 0) return "<1";
        if (v === 100) return ">99";
        return String(v);
    }

    class BoardView {
        constructor(scroller, canvas) {
            this.scroller = scroller;
            this.canvas = canvas;
            this.spacer = scroller.querySelector(".spacer");
            this.cellSize = 28;
            this.board = null;
            this.layer = "probabilities";
            this.probabilities = null;  // the rows of the probabilities JSON
            this.marks = null;          // the solve run's rows of mark codes
            this.advice = null;         // the advice JSON
            this.conflict = [];         // cells of the first contradiction
            this.cursor = null;         // {row, column}
            this.stale = false;         // the layers are of an earlier board
            scroller.addEventListener("scroll", () => this.draw());
            new ResizeObserver(() => this.draw()).observe(scroller);
        }

        setBoard(board) {
            this.board = board;
            this.resize();
        }

        setCellSize(size) {
            const s = Math.max(6, Math.min(64, Math.round(size)));
            if (s === this.cellSize) return;
            const centre = this.cellAtClient(this.scroller.clientWidth / 2, this.scroller.clientHeight / 2);
            this.cellSize = s;
            this.resize();
            if (centre) this.scrollToCell(centre.row, centre.column, true);
        }

        resize() {
            const b = this.board;
            this.spacer.style.width = (b ? b.columns * this.cellSize : 0) + "px";
            this.spacer.style.height = (b ? b.rows * this.cellSize : 0) + "px";
            this.draw();
        }

        // The cell under a point of the scrolled area's client box, or null.
        cellAtClient(x, y) {
            if (!this.board) return null;
            const row = Math.floor((y + this.scroller.scrollTop) / this.cellSize);
            const column = Math.floor((x + this.scroller.scrollLeft) / this.cellSize);
            return this.board.inside(row, column) ? {row, column} : null;
        }

        cellAtEvent(event) {
            const box = this.scroller.getBoundingClientRect();
            return this.cellAtClient(event.clientX - box.left - this.scroller.clientLeft,
                                     event.clientY - box.top - this.scroller.clientTop);
        }

        scrollToCell(row, column, centre) {
            const s = this.cellSize;
            const sc = this.scroller;
            if (centre) {
                sc.scrollLeft = column * s - sc.clientWidth / 2;
                sc.scrollTop = row * s - sc.clientHeight / 2;
                return;
            }
            if (column * s < sc.scrollLeft) sc.scrollLeft = column * s;
            if ((column + 1) * s > sc.scrollLeft + sc.clientWidth) sc.scrollLeft = (column + 1) * s - sc.clientWidth;
            if (row * s < sc.scrollTop) sc.scrollTop = row * s;
            if ((row + 1) * s > sc.scrollTop + sc.clientHeight) sc.scrollTop = (row + 1) * s - sc.clientHeight;
        }

        probability(row, column) {
            const rows = this.probabilities;
            if (!rows || !rows[row]) return null;
            const p = rows[row][column];
            return p === undefined ? null : p;
        }

        draw() {
            const sc = this.scroller;
            const ratio = window.devicePixelRatio || 1;
            const width = sc.clientWidth;
            const height = sc.clientHeight;
            const canvas = this.canvas;
            canvas.style.left = sc.scrollLeft + "px";
            canvas.style.top = sc.scrollTop + "px";
            canvas.style.width = width + "px";
            canvas.style.height = height + "px";
            if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
                canvas.width = Math.round(width * ratio);
                canvas.height = Math.round(height * ratio);
            }
            const ctx = canvas.getContext("2d");
            ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
            ctx.fillStyle = "#5a5f66";
            ctx.fillRect(0, 0, width, height);
            const b = this.board;
            if (!b) return;
            const s = this.cellSize;
            const firstRow = Math.max(0, Math.floor(sc.scrollTop / s));
            const lastRow = Math.min(b.rows - 1, Math.floor((sc.scrollTop + height) / s));
            const firstColumn = Math.max(0, Math.floor(sc.scrollLeft / s));
            const lastColumn = Math.min(b.columns - 1, Math.floor((sc.scrollLeft + width) / s));
            const offsetX = -sc.scrollLeft;
            const offsetY = -sc.scrollTop;
            const showText = s >= 12;
            this.font = `${Math.max(8, Math.floor(s * 0.5))}px system-ui, sans-serif`;
            this.smallFont = `${Math.max(7, Math.floor(s * 0.36))}px system-ui, sans-serif`;
            ctx.font = this.font;
            ctx.textAlign = "center";
            ctx.textBaseline = "middle";
            for (let y = firstRow; y <= lastRow; ++y) {
                for (let x = firstColumn; x <= lastColumn; ++x) {
                    this.drawCell(ctx, y, x, offsetX + x * s, offsetY + y * s, s, showText);
                }
            }
            // Grid lines.
            if (s >= 8) {
                ctx.strokeStyle = "rgba(0, 0, 0, 0.25)";
                ctx.lineWidth = 1;
                ctx.beginPath();
                for (let y = firstRow; y <= lastRow + 1; ++y) {
                    const py = Math.round(offsetY + y * s) + 0.5;
                    ctx.moveTo(offsetX + firstColumn * s, py);
                    ctx.lineTo(offsetX + (lastColumn + 1) * s, py);
                }
                for (let x = firstColumn; x <= lastColumn + 1; ++x) {
                    const px = Math.round(offsetX + x * s) + 0.5;
                    ctx.moveTo(px, offsetY + firstRow * s);
                    ctx.lineTo(px, offsetY + (lastRow + 1) * s);
                }
                ctx.stroke();
            }
            this.drawOverlay(ctx, offsetX, offsetY, s);
            if (this.cursor) {
                ctx.strokeStyle = "#0050ff";
                ctx.lineWidth = 2;
                ctx.strokeRect(offsetX + this.cursor.column * s + 1, offsetY + this.cursor.row * s + 1, s - 2, s - 2);
            }
        }

        drawCell(ctx, y, x, px, py, s, showText) {
            const text = this.board.text(y, x);
            let fill = "#e4e6e8";
            let label = text;
            let colour = "#1d2125";
            if (text === "?") {
                fill = "#b9bec4";
                label = "";
            } else if (text === "M") {
                fill = "#d9534f";
                colour = "#ffffff";
            } else if (text === "N") {
                fill = "#eef5ee";
                colour = "#6b8f6b";
            }
            ctx.fillStyle = fill;
            ctx.fillRect(px, py, s, s);
            if (this.layer === "probabilities" && text === "?") {
                const p = this.probability(y, x);
                if (p !== null) {
                    ctx.fillStyle = probabilityColour(p);
                    ctx.fillRect(px, py, s, s);
                    label = s >= 20 ? percentText(p) : "";
                    colour = p === 0 || p === 1 ? "#ffffff" : "#1d2125";
                }
            } else if (this.layer === "solve" && this.marks) {
                const code = this.marks[y] ? this.marks[y].charCodeAt(x) - 48 : -1;
                if (MARK_COLOURS[code]) {
                    ctx.fillStyle = MARK_COLOURS[code];
                    ctx.fillRect(px, py, s, s);
                    if (code === 4 || code === 5) {
                        // Guessed: hatched, apart from the deduced cells.
                        ctx.strokeStyle = "rgba(0, 0, 0, 0.35)";
                        ctx.lineWidth = 1;
                        ctx.beginPath();
                        ctx.moveTo(px, py + s);
                        ctx.lineTo(px + s, py);
                        ctx.moveTo(px, py + s / 2);
                        ctx.lineTo(px + s / 2, py);
                        ctx.moveTo(px + s / 2, py + s);
                        ctx.lineTo(px + s, py + s / 2);
                        ctx.stroke();
                    }
                    if (text === "?") label = code === 2 || code === 4 ? "M" : code === 3 || code === 5 ? "N" : "";
                }
            }
            if (this.stale && text === "?") {
                ctx.fillStyle = "rgba(255, 255, 255, 0.35)";
                ctx.fillRect(px, py, s, s);
            }
            if (showText && label) {
                ctx.fillStyle = colour;
                const shown = label.length > 4 ? label.slice(0, 3) + "…" : label;
                // Three characters or more in a smaller type, to fit the cell.
                if (shown.length >= 3) ctx.font = this.smallFont;
                ctx.fillText(shown, px + s / 2, py + s / 2 + 1);
                if (shown.length >= 3) ctx.font = this.font;
            }
        }

        // What the advice and the contradiction draw over the cells.
        drawOverlay(ctx, ox, oy, s) {
            const frame = (cell, colour, width) => {
                ctx.strokeStyle = colour;
                ctx.lineWidth = width;
                ctx.strokeRect(ox + cell[1] * s + width / 2, oy + cell[0] * s + width / 2, s - width, s - width);
            };
            for (const cell of this.conflict) frame(cell, "#9b1fd1", 3);
            if (this.layer !== "advice" || !this.advice) return;
            const a = this.advice;
            const dot = (cell, colour) => {
                ctx.fillStyle = colour;
                ctx.beginPath();
                ctx.arc(ox + cell[1] * s + s / 2, oy + cell[0] * s + s / 2, Math.max(2, s * 0.18), 0, 2 * Math.PI);
                ctx.fill();
            };
            for (const cell of page.adviceCells(a, "safe")) dot(cell, "#1e9e3a");
            for (const cell of page.adviceCells(a, "dead")) {
                ctx.strokeStyle = "rgba(40, 40, 40, 0.7)";
                ctx.lineWidth = 2;
                ctx.beginPath();
                ctx.moveTo(ox + cell[1] * s + s * 0.25, oy + cell[0] * s + s * 0.25);
                ctx.lineTo(ox + cell[1] * s + s * 0.75, oy + cell[0] * s + s * 0.75);
                ctx.moveTo(ox + cell[1] * s + s * 0.75, oy + cell[0] * s + s * 0.25);
                ctx.lineTo(ox + cell[1] * s + s * 0.25, oy + cell[0] * s + s * 0.75);
                ctx.stroke();
            }
            for (const [first, second] of page.advicePairs(a)) {
                frame(first, "#e0a800", 2);
                frame(second, "#e0a800", 2);
                ctx.strokeStyle = "#e0a800";
                ctx.lineWidth = 2;
                ctx.beginPath();
                ctx.moveTo(ox + first[1] * s + s / 2, oy + first[0] * s + s / 2);
                ctx.lineTo(ox + second[1] * s + s / 2, oy + second[0] * s + s / 2);
                ctx.stroke();
            }
            const best = page.adviceBest(a);
            if (best) frame(best.cell, "#0050ff", 4);
        }
    }

    page.BoardView = BoardView;
    page.probabilityColour = probabilityColour;
    page.percentText = percentText;
})(Brenlow3Page);
