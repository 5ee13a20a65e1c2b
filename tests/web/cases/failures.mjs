// The page when the game cannot run: no WebGL, or its files not loaded. Each
// case in a browser of its own.
import { base, check, launch, openGame, positions, waitUntil } from "../lib.mjs";

const status = (page) => page.$eval("#status", (element) => element.textContent);

export default async function failureCases() {
    await check("with WebGL turned off, the page says so in one sentence", async () => {
        const browser = await launch({ webgl: false });
        try {
            const session = await openGame(browser);
            await waitUntil(async () => /needs WebGL/.test(await status(session.page)), "the page to say it needs WebGL")
                .catch(() => {}); // judged below, with what it said instead
            const shown = await session.page.evaluate(() => ({
                status: document.getElementById("status").textContent,
                cover: getComputedStyle(document.getElementById("cover")).display,
                canvas: getComputedStyle(document.getElementById("canvas")).visibility,
            }));
            const ok = /needs WebGL/.test(shown.status) && shown.cover !== "none" &&
                shown.canvas === "hidden" && positions(session).length === 0;
            return [ok, JSON.stringify(shown)];
        } finally {
            await browser.close();
        }
    });

    await check("when its files cannot be loaded, the page says so in one sentence", async () => {
        const browser = await launch();
        try {
            const said = [];
            for (const missing of ["cometfall.wasm", "cometfall.data", "cometfall.js"]) {
                const page = await browser.newPage();
                await page.setRequestInterception(true);
                page.on("request", (request) =>
                    request.url().endsWith(missing) ? request.abort() : request.continue());
                await page.goto(base + "site/index.html");
                await waitUntil(async () => /could not load/.test(await status(page)), `the page to miss ${missing}`)
                    .catch(() => {}); // judged below, with what it said instead
                said.push(`${missing}: ${await status(page)}`);
                await page.close();
            }
            return [said.every((s) => /could not load its files/.test(s)), said.join(" | ")];
        } finally {
            await browser.close();
        }
    }, ["intercept"]);
}
