// The mouse plays the game: the pointer moves the ship, button 1 fires in the
// weapon mode that button 2 picks, button 3 slows the comets. The reads of
// the bullets and the comets serve the touch cases too (screens.mjs).
import { check, moveShip, openPlaying, probe } from "../lib.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// White pixels seen over `ms`, in as many reads as fit.
export async function whiteDuring(page, ms) {
    const seen = [];
    const end = Date.now() + ms;
    while (Date.now() < end) seen.push((await probe(page, "white")).found);
    return seen;
}

// The bullets of one sample in the column at x (within 4 px): how many
// separate discs, counted by gaps along y.
export function discsAt(sample, x) {
    const ys = sample.filter(([px]) => Math.abs(px - x) <= 4).map(([, py]) => py);
    ys.sort((a, b) => a - b);
    let discs = 0;
    let last = -100;
    for (const y of ys) {
        if (y - last > 5) discs++;
        last = y;
    }
    return discs;
}
export const mostDiscs = (samples, x) => Math.max(0, ...samples.map((s) => discsAt(s, x)));

// How far the comets fall per tick: where the topmost comet of each column
// ends, in two pictures some ticks apart (the ticks counted in the trace).
// The median over the columns whose comet moved down: blocks stand still,
// and a column may gain or lose its topmost comet in between.
export async function cometFall(session) {
    const { page } = session;
    await sleep(300);
    const shots = [await probe(page, "comets")];
    await sleep(400);
    shots.push(await probe(page, "comets"));
    const elapsed = shots[1].ticks - shots[0].ticks;
    const falls = [];
    for (let c = 0; c < 20; c++) {
        const [a, b] = [shots[0].tops[c], shots[1].tops[c]];
        if (a !== null && b !== null && b > a) falls.push((b - a) / elapsed);
    }
    falls.sort((p, q) => p - q);
    return falls.length ? Number(falls[Math.floor(falls.length / 2)].toFixed(2)) : NaN;
}

export default async function controlCases(browser) {
    const session = await openPlaying(browser);
    const { page, origin } = session;

    await check("a real pointer motion moves the ship", async () => {
        await moveShip(session, 300, 450);
        await moveShip(session, 610, 222);
        return [true, "trace showed 300:450, then 610:222"];
    });

    await check("button 1 fires, button 2 cycles the weapon mode", async () => {
        const x = 400;
        await moveShip(session, x, 560);
        const before = await whiteDuring(page, 300);
        // Mode 0: a click fires one shot, and holding fires no more. A shot
        // crosses the window in about a second, and a busy page may show few
        // frames of it: up to three clicks, each held, none showing more than
        // one shot, and one of them showing it.
        const held0 = [];
        for (let i = 0; i < 3 && !held0.includes(1); i++) {
            await page.mouse.down({ button: "left" });
            held0.push(mostDiscs(await whiteDuring(page, 500), x));
            await page.mouse.up({ button: "left" });
            await sleep(1200); // every shot gone through the top
        }
        // Button 2 once: mode 1, a stream while held.
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.down({ button: "left" });
        const held1 = await whiteDuring(page, 500);
        await page.mouse.up({ button: "left" });
        await sleep(1200);
        // Twice more: mode 3, two discs beside x and none on it.
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.down({ button: "left" });
        const held3 = await whiteDuring(page, 500);
        await page.mouse.up({ button: "left" });
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" }); // back to 0
        const seen = {
            before: before.flat().length,
            mode0: held0,
            mode1: mostDiscs(held1, x),
            mode3: [mostDiscs(held3, x - 15), mostDiscs(held3, x), mostDiscs(held3, x + 15)],
        };
        const ok =
            seen.before === 0 &&
            seen.mode0.includes(1) &&
            seen.mode0.every((discs) => discs <= 1) &&
            seen.mode1 >= 3 &&
            seen.mode3[0] >= 3 &&
            seen.mode3[1] === 0 &&
            seen.mode3[2] >= 3;
        return [ok, JSON.stringify(seen)];
    });

    await check("button 3 slows the comets, and again brings them back", async () => {
        const normal = await cometFall(session);
        await page.mouse.click(origin.x + 400, origin.y + 560, { button: "middle" });
        const slow = await cometFall(session);
        await page.mouse.click(origin.x + 400, origin.y + 560, { button: "middle" });
        const again = await cometFall(session);
        // Full speed is 5 px a tick, slow 1; a read may pair two different
        // comets in a column, so the figures only need to fall on each side.
        const ok = normal >= 2.5 && slow <= 1.5 && again >= 2.5;
        return [ok, `fall per tick: ${normal}, slow ${slow}, again ${again}`];
    });

    await page.close();
}
