// The fixed boards, drawn by the browser build, against the Linux build's
// lines for them: the same checksum drawn, and the same shown on screen.
import fs from "node:fs";
import { canvasOrigin, check, checksum, grab, linuxBoards, openGame, waitUntil } from "../lib.mjs";

export default async function boardCases(browser) {
    await check("the fixed boards are pixel-identical to the Linux build's", async () => {
        const expected = new Map();
        for (const line of fs.readFileSync(linuxBoards, "utf8").split("\n")) {
            const [kind, name, hash, lit] = line.split(" ");
            if (kind === "board") expected.set(name, `${hash} ${lit}`);
        }
        const session = await openGame(browser, "boards/cometfall-draw-boards.html");
        const { page } = session;
        const drawn = new Map();
        const shown = new Map();
        await waitUntil(() => session.trace.some((e) => e.line.startsWith("board ")), "the first board", 60000);
        const origin = await canvasOrigin(page);
        // Each board the page says it shows is grabbed while it stays on
        // screen (3 s each).
        const seen = new Set();
        const nextShown = () => session.trace.find((e) => e.line.startsWith("shown ") && !seen.has(e.line));
        const finished = () => session.trace.some((e) => e.line === "done") || session.errors.length > 0;
        for (;;) {
            await waitUntil(() => nextShown() || finished(), "the next board shown, or the end");
            const entry = nextShown();
            if (!entry) break;
            seen.add(entry.line);
            shown.set(entry.line.slice(6), checksum(await grab(page, origin)));
        }
        for (const { line } of session.trace) {
            const [kind, name, hash, lit] = line.split(" ");
            if (kind === "board") drawn.set(name, `${hash} ${lit}`);
        }
        await page.close();
        const problems = [...session.errors];
        for (const [name, want] of expected) {
            if (drawn.get(name) !== want) problems.push(`${name}: drew ${drawn.get(name)}, Linux ${want}`);
            if (shown.get(name) !== want) problems.push(`${name}: showed ${shown.get(name)}, Linux ${want}`);
        }
        const distinct = new Set(expected.values()).size;
        if (expected.size < 5 || distinct !== expected.size) problems.push(`${distinct} distinct boards`);
        return [problems.length === 0, problems.join("; ") || `${expected.size} boards, drawn and shown alike`];
    });
}
