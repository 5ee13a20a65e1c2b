// WebKitGTK: Debian's WebKitWebDriver driving its MiniBrowser, in a window
// on the test's X display (tools/web/test.sh starts it under Xvfb), over
// plain W3C WebDriver through the small client below (fetch and JSON, no
// library). Its pages answer the part of puppeteer's Page that the cases
// use. Plain WebDriver has no events and runs no script before the page's
// own: each page's hooks (evaluateOnNewDocument) are installed as soon as
// it has loaded, while the game's own files are still loading (with the
// "eager" strategy, which waits for less, WebKitGTK's driver did not return
// from the navigation), and the page's console and errors are collected by
// a hook of their own and read four times a second (so an error of the
// page's loading goes unseen).
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import { cropPng } from "../png.mjs";

export const name = "webkit";

export const lacks = {
    devtools: "the offline cases use Chromium's DevTools protocol (the manifest as the browser reads it, " +
        "the network cut, a page past its service worker)",
    phones: "WebDriver emulates no phone or tablet (a mobile viewport, its pixel ratio, a touch screen)",
    touch: "WebKitGTK's WebDriver sends a touch action as a mouse, and a page there can make no touch " +
        "event of its own (Touch is no constructor): neither real nor synthetic touch",
    intercept: "plain WebDriver can neither refuse nor answer a request of the page",
    "right and middle buttons": "WebKitGTK's WebDriver releases the right and the middle button as the left " +
        "(the page's mouseup says button 0), so a second press of either is no press to the game",
    "moving pointer": "a pointer move of WebKitGTK's WebDriver takes seconds while the game plays, " +
        "and every other command waits for it",
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const keys = { Escape: "\uE00C", Enter: "\uE007" };
const buttons = { left: 0, middle: 1, right: 2 };

// The MiniBrowser WebKitWebDriver starts: Debian's, where its architecture
// puts it, unless MINIBROWSER names another.
function miniBrowser() {
    if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
    for (const dir of fs.readdirSync("/usr/lib", { withFileTypes: true })) {
        const path = `/usr/lib/${dir.name}/webkit2gtk-4.1/MiniBrowser`;
        if (dir.isDirectory() && fs.existsSync(path)) return path;
    }
    throw new Error("no MiniBrowser (Debian's webkit2gtk-driver) found");
}

const freePort = () => new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
        const { port } = server.address();
        server.close(() => resolve(port));
    });
});

// One WebDriver request; a WebDriver error is thrown with its message.
async function send(url, method, path, body) {
    const response = await fetch(url + path, {
        method,
        headers: { "content-type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
        throw new Error(`WebDriver ${method} ${path}: ${reply.value.error}: ${reply.value.message}`);
    }
    return reply.value;
}

// `webgl: false` starts MiniBrowser with WebGL turned off.
export async function launch({ webgl = true } = {}) {
    const port = await freePort();
    const driver = spawn(process.env.WEBKIT_DRIVER || "WebKitWebDriver", [`--port=${port}`],
        { stdio: ["ignore", "ignore", "inherit"] });
    const url = `http://127.0.0.1:${port}`;
    const end = Date.now() + 30000;
    for (;;) {
        const ready = await send(url, "GET", "/status").then((status) => status.ready, () => false);
        if (ready) break;
        if (Date.now() > end || driver.exitCode !== null) {
            driver.kill();
            throw new Error("WebKitWebDriver did not start");
        }
        await sleep(50);
    }
    const args = ["--automation", ...(webgl ? [] : ["--enable-webgl=false"])];
    const session = await send(url, "POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: miniBrowser(), args } } },
    }).catch((error) => {
        driver.kill();
        throw error;
    });
    const first = await send(url, "GET", `/session/${session.sessionId}/window`);
    return new Browser(url, session.sessionId, driver, first);
}

// WebDriver drives one window at a time: each command goes to its page's
// window, one command after another.
class Browser {
    constructor(url, id, driver, window) {
        this.url = url;
        this.id = id;
        this.driver = driver;
        this.first = window;
        this.current = window;
        this.queue = Promise.resolve();
        this.pages = new Set();
    }

    command(window, method, path, body) {
        const run = this.queue.then(async () => {
            if (window !== this.current) {
                await send(this.url, "POST", `/session/${this.id}/window`, { handle: window });
                this.current = window;
            }
            return send(this.url, method, `/session/${this.id}${path}`, body);
        });
        this.queue = run.catch(() => {});
        return run;
    }

    // A page in a window of its own (in a tab of another window it stays
    // hidden); the first window, left blank, keeps the session open when the
    // pages close.
    async newPage() {
        const { handle } = await this.command(this.first, "POST", "/window/new", { type: "window" });
        const page = new Page(this, handle);
        this.pages.add(page);
        await page.setViewport({ width: 800, height: 600 });
        return page;
    }

    async close() {
        for (const page of this.pages) page.stopReading();
        await send(this.url, "DELETE", `/session/${this.id}`).catch(() => {});
        this.driver.kill();
    }
}

// Runs in the page once it has loaded: its console and its errors kept for
// the test to read.
function collectConsole() {
    if (window.consoleKept) return;
    window.consoleKept = [];
    for (const type of ["log", "error", "warn"]) {
        const write = console[type].bind(console);
        console[type] = (...values) => {
            window.consoleKept.push([type, values.map(String).join(" ")]);
            write(...values);
        };
    }
    window.addEventListener("error", (event) => window.consoleKept.push(["pageerror", String(event.message)]));
    window.addEventListener("unhandledrejection", (event) =>
        window.consoleKept.push(["pageerror", String(event.reason)]));
}

class Page {
    constructor(browser, window) {
        this.browser = browser;
        this.window = window;
        this.listeners = new Map();
        this.hooks = [];
        this.reading = null;
        this.size = null;
        this.mouse = {
            move: (x, y) => this.pointer([this.moveTo(x, y)]),
            down: ({ button = "left" } = {}) => this.pointer([{ type: "pointerDown", button: buttons[button] }]),
            up: ({ button = "left" } = {}) => this.pointer([{ type: "pointerUp", button: buttons[button] }]),
            // Held for 50 ms, as a hand clicks: WebKit would otherwise send
            // the press and the release together.
            click: (x, y, { button = "left" } = {}) => this.pointer([this.moveTo(x, y),
                { type: "pointerDown", button: buttons[button] }, { type: "pause", duration: 50 },
                { type: "pointerUp", button: buttons[button] }]),
        };
        this.keyboard = {
            press: (key) => this.command("POST", "/actions", {
                actions: [{ type: "key", id: "keys", actions: [
                    { type: "keyDown", value: keys[key] ?? key }, { type: "keyUp", value: keys[key] ?? key }] }],
            }),
        };
    }

    command(method, path, body) {
        return this.browser.command(this.window, method, path, body);
    }

    moveTo(x, y) {
        return { type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y), duration: 0 };
    }

    pointer(actions) {
        return this.command("POST", "/actions", {
            actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
        });
    }

    on(type, listener) {
        if (!this.listeners.has(type)) this.listeners.set(type, []);
        this.listeners.get(type).push(listener);
    }

    emit(type, value) {
        for (const listener of this.listeners.get(type) ?? []) listener(value);
    }

    evaluateOnNewDocument(hook) {
        this.hooks.push(hook);
    }

    // Runs `source`, a function's text, with `args` in the page; waits for
    // what it returns, a promise's value too.
    async run(source, args) {
        const outcome = await this.command("POST", "/execute/async", {
            script: `const args = Array.prototype.slice.call(arguments, 0, -1);
                const done = arguments[arguments.length - 1];
                Promise.resolve().then(() => (${source}).apply(null, args)).then(
                    (value) => done({ value: value === undefined ? null : value }),
                    (error) => done({ error: String(error) }));`,
            args,
        });
        if (outcome.error !== undefined) throw new Error(outcome.error);
        return outcome.value;
    }

    evaluate(fn, ...args) {
        return this.run(String(fn), args);
    }

    $eval(selector, fn, ...args) {
        return this.run(`(selector, ...rest) => (${fn})(document.querySelector(selector), ...rest)`,
            [selector, ...args]);
    }

    async waitForFunction(fn, { timeout = 30000 } = {}) {
        const end = Date.now() + timeout;
        while (!(await this.evaluate(fn))) {
            if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
            await sleep(20);
        }
    }

    async goto(url) {
        this.stopReading();
        await this.command("POST", "/url", { url });
        await this.evaluate(collectConsole);
        for (const hook of this.hooks) await this.evaluate(hook);
        this.startReading();
    }

    // Reads what the page's console collected, every 250 ms (each read
    // waits for the commands before it), as puppeteer's "console" and
    // "pageerror" events.
    startReading() {
        const reading = { on: true };
        this.reading = reading;
        (async () => {
            while (reading.on) {
                const kept = await this.evaluate(() => (window.consoleKept ? window.consoleKept.splice(0) : []))
                    .catch(() => []);
                for (const [type, text] of kept) {
                    if (type === "pageerror") this.emit("pageerror", new Error(text));
                    else this.emit("console", { type: () => type, text: () => text });
                }
                await sleep(250);
            }
        })();
    }

    stopReading() {
        if (this.reading) this.reading.on = false;
        this.reading = null;
    }

    async click(selector) {
        const element = await this.command("POST", "/element", { using: "css selector", value: selector });
        await this.command("POST", `/element/${element[elementKey]}/click`, {});
    }

    // The window sized so that its viewport is `width` x `height`: the
    // window's frame and toolbar are what the two sizes differ by.
    async setViewport({ width, height }) {
        let inner = null;
        for (let i = 0; i < 3; i++) {
            const rect = await this.command("GET", "/window/rect");
            inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
            if (inner[0] === width && inner[1] === height) break;
            await this.command("POST", "/window/rect", {
                width: rect.width + width - inner[0], height: rect.height + height - inner[1],
            });
        }
        this.size = { width, height };
    }

    viewport() {
        return this.size;
    }

    // A PNG of the viewport, or of `clip` in it.
    async screenshot({ clip } = {}) {
        const png = Buffer.from(await this.command("GET", "/screenshot"), "base64");
        return clip ? cropPng(png, clip) : png;
    }

    async bringToFront() {
        await this.command("GET", "/window");
    }

    async close() {
        this.stopReading();
        this.browser.pages.delete(this);
        await this.command("DELETE", "/window");
    }
}

// Hides the page by minimising its window (a window of its own: a new tab
// does not come to the front of MiniBrowser's window); the function returned
// gives the window its size again, which shows it.
export async function hide(browser, page) {
    const rect = await page.command("GET", "/window/rect");
    await page.command("POST", "/window/minimize", {});
    return () => page.command("POST", "/window/rect", { width: rect.width, height: rect.height });
}
