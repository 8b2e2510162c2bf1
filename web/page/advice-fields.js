// Reading the advice JSON (`brenlow3 advise --json`): its cells as
// [row, column] pairs from 0, whichever of the spellings it uses for a
// field (snake_case or camelCase) and for a cell ([row, column] or
// {row, column}).
"use strict";

var Brenlow3Page = Brenlow3Page || {};

(function (page) {
    function field(advice, names) {
        if (!advice) return undefined;
        for (const name of names) if (advice[name] !== undefined && advice[name] !== null) return advice[name];
        return undefined;
    }

    function cellOf(value) {
        if (Array.isArray(value) && value.length === 2 && typeof value[0] === "number") return value;
        if (value && typeof value === "object") {
            if (value.cell !== undefined) return cellOf(value.cell);
            if (typeof value.row === "number") return [value.row, value.column];
        }
        return null;
    }

    const NAMES = {
        safe: ["safe", "Safe"],
        mines: ["mines_certain", "minesCertain", "MinesCertain", "mines"],
        dead: ["dead", "Dead"],
    };

    function adviceCells(advice, kind) {
        const list = field(advice, NAMES[kind]);
        return Array.isArray(list) ? list.map(cellOf).filter(Boolean) : [];
    }

    function advicePairs(advice) {
        const list = field(advice, ["fifty_fifty", "fiftyFifty", "FiftyFifty"]);
        if (!Array.isArray(list)) return [];
        return list.map((pair) => {
            if (Array.isArray(pair)) return [cellOf(pair[0]), cellOf(pair[1])];
            return [cellOf(pair.first || pair.a), cellOf(pair.second || pair.b)];
        }).filter((p) => p[0] && p[1]);
    }

    // The best move: {cell, safety, winChance (or null), exact}, or null.
    function adviceBest(advice) {
        let best = field(advice, ["best", "Best"]);
        if (!best) {
            const moves = field(advice, ["moves", "Moves"]);
            if (Array.isArray(moves) && moves.length) best = moves[0];
        }
        const cell = cellOf(best);
        if (!cell) return null;
        const win = field(best, ["win_chance", "winChance", "WinChance", "win"]);
        return {
            cell,
            safety: field(best, ["safety", "Safety"]),
            progress: field(best, ["progress", "Progress"]),
            winChance: win === undefined ? null : win,
            exact: Boolean(field(best, ["exact", "Exact"])),
        };
    }

    page.adviceCells = adviceCells;
    page.advicePairs = advicePairs;
    page.adviceBest = adviceBest;
})(Brenlow3Page);
