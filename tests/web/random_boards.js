// Random boards for the web tests, from a seed: a hidden layout of mines,
// some cells shown as their numbers, some marked "M" or "N", the rest "?";
// now and then a blank cell or a number off by one (an inconsistent board).
// Gives the CSV text (CR LF line ends) and the layout's mine total.
"use strict";

// A small, fast generator of 32-bit numbers (mulberry32).
function generator(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

function randomBoard(seed, rows, columns) {
    const random = generator(seed * 7919);
    const r = rows || 2 + Math.floor(random() * 14);
    const c = columns || 2 + Math.floor(random() * 20);
    const density = 0.08 + random() * 0.22;
    const shown = 0.2 + random() * 0.5;
    const mine = [];
    let mines = 0;
    for (let y = 0; y < r; ++y) {
        mine.push([]);
        for (let x = 0; x < c; ++x) {
            const m = random() < density;
            mine[y].push(m);
            if (m) ++mines;
        }
    }
    const lines = [];
    for (let y = 0; y < r; ++y) {
        const fields = [];
        for (let x = 0; x < c; ++x) {
            let text = "?";
            const roll = random();
            if (mine[y][x]) {
                if (roll < 0.15) text = "M";
            } else if (roll < shown) {
                let count = 0;
                for (let dy = -1; dy <= 1; ++dy) {
                    for (let dx = -1; dx <= 1; ++dx) {
                        const yy = y + dy;
                        const xx = x + dx;
                        if ((dy || dx) && yy >= 0 && yy < r && xx >= 0 && xx < c && mine[yy][xx]) ++count;
                    }
                }
                if (random() < 0.01) count += 1;
                text = count === 0 && random() < 0.3 ? "" : String(count);
            } else if (roll < shown + 0.05) {
                text = "N";
            }
            fields.push(text);
        }
        lines.push(fields.join(","));
    }
    return {text: lines.join("\r\n") + "\r\n", mines};
}

module.exports = {randomBoard, generator};

// `size` x `size` with mines at `density` and `openShare` of the safe cells
// opened one by one at random, without the flood fill of a game: a wide
// frontier whose count takes long (seconds to minutes as the size grows).
function randomlyOpenedBoard(size, density, openShare, seed) {
    const random = generator(seed * 104729);
    const mine = Array.from({length: size}, () => Array.from({length: size}, () => random() < density));
    const lines = [];
    for (let y = 0; y < size; ++y) {
        const fields = [];
        for (let x = 0; x < size; ++x) {
            if (mine[y][x] || random() >= openShare) {
                fields.push("?");
                continue;
            }
            let count = 0;
            for (let dy = -1; dy <= 1; ++dy) {
                for (let dx = -1; dx <= 1; ++dx) {
                    const yy = y + dy;
                    const xx = x + dx;
                    if ((dy || dx) && yy >= 0 && yy < size && xx >= 0 && xx < size && mine[yy][xx]) ++count;
                }
            }
            fields.push(count === 0 ? "" : String(count));
        }
        lines.push(fields.join(","));
    }
    return lines.join("\r\n") + "\r\n";
}

module.exports.randomlyOpenedBoard = randomlyOpenedBoard;
