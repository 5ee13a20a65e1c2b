// The game's page as a player meets it: it loads and plays, its clock keeps
// 60 ticks a second, it never shows a cleared canvas, and a hidden page
// stops the clock.
import { check, decodePng, grab, isBlack, openPlaying, positions } from "../lib.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export default async function pageCases(browser) {
    let session = null;

    await check("the page loads and plays, with no error in the console", async () => {
        session = await openPlaying(browser);
        await sleep(2000);
        const layout = await session.page.evaluate(() => {
            const canvas = document.getElementById("canvas");
            const box = canvas.getBoundingClientRect();
            const style = getComputedStyle(canvas);
            const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
            canvas.dispatchEvent(menu);
            return {
                size: `${box.width}x${box.height} css, ${canvas.width}x${canvas.height} pixels`,
                rendering: style.imageRendering,
                cursor: style.cursor,
                menuSuppressed: menu.defaultPrevented,
                text: document.body.innerText,
            };
        });
        const problems = [...session.errors];
        if (layout.size !== "800x600 css, 800x600 pixels") problems.push(`canvas ${layout.size}`);
        if (layout.rendering !== "pixelated") problems.push(`image-rendering ${layout.rendering}`);
        if (layout.cursor !== "none") problems.push(`cursor ${layout.cursor}`);
        if (!layout.menuSuppressed) problems.push("right-click menu not suppressed");
        if (!/COMETFALL/.test(layout.text) || !/Right button/.test(layout.text)) {
            problems.push("no title or controls under the canvas");
        }
        return [problems.length === 0, problems.join("; ") || layout.size];
    });

    await check("60 ticks a second, within 2, over 10 s", async () => {
        const start = Date.now();
        await sleep(10000);
        const rate = positions(session, start, start + 10000).length / 10;
        return [Math.abs(rate - 60) <= 2, `${rate.toFixed(1)} ticks/s`];
    });

    await check("no cleared canvas is ever shown in 10 s of play", async () => {
        const { page, origin } = session;
        // Keep the ship moving meanwhile, by time: the pointer's moves take
        // long while the page is busy.
        let moving = true;
        const mover = (async () => {
            for (let i = 0; moving; i++) {
                await page.mouse.move(origin.x + 100 + ((i * 37) % 600), origin.y + 300 + ((i * 23) % 250));
                await sleep(50);
            }
        })();
        // Every frame the compositor makes, as the screencast delivers them.
        const client = await page.createCDPSession();
        const frames = [];
        client.on("Page.screencastFrame", (frame) => {
            frames.push(frame.data);
            client.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
        });
        // Half size: quicker to make, and a black canvas is black at any scale.
        const viewport = page.viewport();
        const scale = 0.5;
        await client.send("Page.startScreencast", {
            format: "png", everyNthFrame: 1,
            maxWidth: viewport.width * scale, maxHeight: viewport.height * scale,
        });
        await sleep(10000);
        await client.send("Page.stopScreencast");
        moving = false;
        await mover;
        await client.detach();
        let black = 0;
        for (const data of frames) {
            const image = decodePng(Buffer.from(data, "base64"));
            const s = image.width / viewport.width;
            if (isBlack(image, Math.round(origin.x * s), Math.round(origin.y * s), s)) black++;
        }
        const sampled = { frames: frames.length, black };
        // And ten screenshots of the canvas.
        let blackShots = 0;
        for (let i = 0; i < 10; i++) {
            if (isBlack(await grab(page, origin))) blackShots++;
            await sleep(90);
        }
        const ok = sampled.frames >= 20 && sampled.black === 0 && blackShots === 0;
        return [ok, `${sampled.black} black of ${sampled.frames} screencast frames, ${blackShots} black of 10 screenshots`];
    });

    await check("a hidden page stops the clock, and no burst of ticks follows", async () => {
        const { page } = session;
        const other = await browser.newPage();
        await other.bringToFront();
        const state = await page.evaluate(() => document.visibilityState);
        if (state !== "hidden") {
            await other.close();
            return [false, `the page did not become hidden (${state})`];
        }
        await sleep(10000);
        await page.bringToFront();
        await page.waitForFunction(() => document.visibilityState === "visible");
        await sleep(3000);
        await other.close();
        // When the page itself saw the changes.
        const changes = await page.evaluate(() => window.visibilityTimes);
        const hiddenAt = changes.findLast(([state]) => state === "hidden")[1];
        const shownAt = changes.findLast(([state]) => state === "visible")[1];
        const times = await page.evaluate(() => window.traceTimes);
        const between = (from, to) => times.filter((t) => t >= from && t < to).length;
        const whileHidden = between(hiddenAt, shownAt);
        // The first wake-up of a hidden page may come a second late.
        const late = between(hiddenAt + 1500, shownAt);
        const seconds = [0, 1, 2].map((s) => between(shownAt + 1000 * s, shownAt + 1000 * (s + 1)));
        // The ticks owed for the visible time up to the hide, already queued,
        // are still played just after it (a running clock would give 600);
        // after that, none.
        const ok = late === 0 && whileHidden <= 30 &&
            seconds.every((count) => count >= 50 && count <= 65);
        return [ok, `${whileHidden} ticks while hidden, ${late} of them after its first 1.5 s; ` +
            `then ${seconds.join(", ")} per second`];
    });

    if (session) await session.page.close();
}
