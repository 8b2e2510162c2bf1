// A position in the address: the board file's bytes, compressed (raw
// DEFLATE) and in URL-safe base64, and the mine total, in the fragment
// "#board=...&mines=T", so that a link opens the same position. The
// fragment never reaches a server.
"use strict";

var Brenlow3Page = Brenlow3Page || {};

(function (page) {
    async function transform(bytes, stream) {
        const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
        return new Uint8Array(await out.arrayBuffer());
    }

    function toBase64Url(bytes) {
        let binary = "";
        for (let i = 0; i < bytes.length; i += 32768) {
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
        }
        return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    }

    function fromBase64Url(text) {
        const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        return bytes;
    }

    async function encodePosition(bytes, mines) {
        const packed = await transform(bytes, new CompressionStream("deflate-raw"));
        let fragment = "board=" + toBase64Url(packed);
        if (mines !== null && mines !== undefined) fragment += "&mines=" + mines;
        return fragment;
    }

    // {bytes, mines} of a fragment (with or without its "#"); null when it
    // holds no board.
    async function decodePosition(fragment) {
        const params = new URLSearchParams(fragment.replace(/^#/, ""));
        const board = params.get("board");
        if (!board) return null;
        const bytes = await transform(fromBase64Url(board), new DecompressionStream("deflate-raw"));
        const m = params.get("mines");
        const mines = m !== null && /^\d+$/.test(m) ? Number(m) : null;
        return {bytes, mines};
    }

    page.encodePosition = encodePosition;
    page.decodePosition = decodePosition;
})(Brenlow3Page);
