// The fixed boards of cometfall-frames, drawn by the browser build, against
// the Linux build's lines for them: the same checksum drawn for every board,
// the same shown on screen, and the same trace of the played ticks.
import fs from "node:fs";
import { canvasOrigin, check, checksum, grab, linuxBoards, openGame, waitUntil } from "../lib.mjs";

// The lines that are compared, by their first two words: "board <name>" and
// "trace" (whose name is empty).
function compared(lines) {
    const found = new Map();
    for (const line of lines) {
        const [kind, name, hash, count] = line.split(" ");
        if (kind === "board") found.set(`board ${name}`, `${hash} ${count}`);
        if (kind === "trace") found.set("trace", `${name} ${hash}`);
    }
    return found;
}

export default async function boardCases(browser) {
    await check("the fixed boards and their trace are pixel- and byte-identical to the Linux build's", async () => {
        const expected = compared(fs.readFileSync(linuxBoards, "utf8").split("\n"));
        const session = await openGame(browser, "frames/cometfall-frames.html");
        const { page } = session;
        const shown = new Map();
        await waitUntil(() => session.trace.some((e) => e.line.startsWith("shown ")) || session.errors.length > 0,
            "the first board shown", 60000);
        const origin = await canvasOrigin(page);
        // The page holds each board on screen until a click: it is grabbed
        // until the picture on screen is the one drawn (or the wait gives
        // up), then the click asks for the next.
        const seen = new Set();
        const nextShown = () => session.trace.find((e) => e.line.startsWith("shown ") && !seen.has(e.line));
        const finished = () => session.trace.some((e) => e.line === "done") || session.errors.length > 0;
        for (;;) {
            await waitUntil(() => nextShown() || finished(), "the next board shown, or the end");
            const entry = nextShown();
            if (!entry) break;
            seen.add(entry.line);
            const name = entry.line.slice(6);
            const drawn = compared(session.trace.map((e) => e.line)).get(`board ${name}`);
            let onScreen = "";
            await waitUntil(async () => (onScreen = checksum(await grab(page, origin))) === drawn, `${name} on screen`, 10000)
                .catch(() => {});
            shown.set(name, onScreen);
            await page.mouse.click(origin.x + 400, origin.y + 300);
        }
        await waitUntil(finished, "the page's last line");
        const drawn = compared(session.trace.map((e) => e.line));
        await page.close();
        const problems = [...session.errors];
        for (const [key, want] of expected) {
            if (drawn.get(key) !== want) problems.push(`${key}: drew ${drawn.get(key)}, Linux ${want}`);
            if (key.startsWith("board ") && shown.get(key.slice(6)) !== want) {
                problems.push(`${key}: showed ${shown.get(key.slice(6))}, Linux ${want}`);
            }
        }
        const boards = [...expected.keys()].filter((key) => key.startsWith("board "));
        const distinct = new Set(boards.map((key) => expected.get(key))).size;
        if (boards.length < 5 || distinct !== boards.length) problems.push(`${distinct} distinct boards`);
        if (!expected.has("trace")) problems.push("no trace line from Linux");
        return [problems.length === 0,
            problems.join("; ") || `${boards.length} boards drawn and shown alike, and the trace`];
    });
}
