// The page's speed goals in Debian's headless chromium, each the median of several runs: the
// page ready from file://, the heavy case and a textbook circuit from Analisar to the log shown,
// the longest the page stopped answering while the heavy case ran, and the engine's time in
// WebAssembly against zentrivox-cli's own.
//   node page-goals.js CLI PAGE_DIR HEAVY_NET TEXTBOOK_NET [RUNS]
"use strict";
const path = require("node:path");
const fs = require("node:fs");
const { spawnSync } = require("node:child_process");
const { chromium } = require(path.join(__dirname, "../../tests/web/node_modules/playwright-core"));

const [cli, pageDir, heavyNet, textbookNet, runsText = "10"] = process.argv.slice(2);
const runs = Number(runsText);
const pageUrl = "file://" + path.resolve(pageDir, "index.html");

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// zentrivox-cli on `file` to /dev/null, in milliseconds of wall time (its start included).
function nativeMs(file) {
    const times = [];
    for (let i = 0; i < runs + 2; i++) {
        const fd = fs.openSync("/dev/null", "w");
        const started = process.hrtime.bigint();
        const run = spawnSync(cli, [file], { stdio: ["ignore", fd, "ignore"] });
        const ms = Number(process.hrtime.bigint() - started) / 1e6;
        fs.closeSync(fd);
        if (run.status !== 0) throw new Error(`zentrivox-cli ${file}: status ${run.status}`);
        if (i >= 2) times.push(ms);  // two runs to warm the caches
    }
    return median(times);
}

// Opens `file` in a fresh page, its engine ready, and presses Analisar on it: the page's times,
// and the longest gap between frames while it ran.
async function analyseOnPage(browser, file) {
    const page = await browser.newPage();
    await page.goto(pageUrl);
    await page.waitForSelector("html[data-pronto]");
    const ready = await page.evaluate(() => Number(document.documentElement.dataset.pronto));
    await page.fill("#netlist", new TextDecoder("windows-1252").decode(fs.readFileSync(file)));
    const result = await page.evaluate(() => new Promise((resolve) => {
        const done = zentrivoxPagina.analyses();
        let last = performance.now();
        let longestGap = 0;
        const frame = () => {
            const now = performance.now();
            longestGap = Math.max(longestGap, now - last);
            last = now;
            if (zentrivoxPagina.analyses() > done) {
                resolve({ times: zentrivoxPagina.lastTimes(), longestGap });
            } else {
                requestAnimationFrame(frame);
            }
        };
        requestAnimationFrame(frame);
        document.querySelector("#analisar").click();
    }));
    await page.close();
    return { ready, ...result };
}

(async () => {
    const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
    const figures = {};
    for (const [name, file] of [["heavy", heavyNet], ["textbook", textbookNet]]) {
        await analyseOnPage(browser, file);  // warm-up, unrecorded
        const samples = [];
        for (let i = 0; i < runs; i++) samples.push(await analyseOnPage(browser, file));
        figures[name] = {
            ready: median(samples.map((s) => s.ready)),
            shown: median(samples.map((s) => s.times.shown)),
            engine: median(samples.map((s) => s.times.engine)),
            longestGap: median(samples.map((s) => s.longestGap)),
            native: nativeMs(file),
        };
    }
    // The engine once warm: the same page analysing the heavy case again and again.
    const warmPage = await browser.newPage();
    await warmPage.goto(pageUrl);
    await warmPage.waitForSelector("html[data-pronto]");
    figures.warm = await warmPage.evaluate(async ([b64, runs]) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const times = [];
        for (let i = 0; i < runs + 3; i++) times.push((await zentrivox.analyse(bytes)).engineMs);
        return times.slice(3).sort((a, b) => a - b)[runs >> 1];
    }, [fs.readFileSync(heavyNet).toString("base64"), runs]);
    await browser.close();

    const bytes = fs.readdirSync(pageDir).reduce((sum, f) => sum + fs.statSync(path.join(pageDir, f)).size, 0);
    const goals = [
        ["page ready from file://", figures.textbook.ready, 300],
        ["heavy case, Analisar to log shown", figures.heavy.shown, 1500],
        ["textbook circuit, Analisar to log shown", figures.textbook.shown, 50],
    ];
    let met = true;
    console.log(`page folder: ${bytes} bytes (goal < 1000000) ${bytes < 1e6 ? "met" : "MISSED"}`);
    met &&= bytes < 1e6;
    for (const [label, ms, limit] of goals) {
        console.log(`${label.padEnd(42)} ${ms.toFixed(1).padStart(8)} ms  (goal <= ${limit} ms)  ${ms <= limit ? "met" : "MISSED"}`);
        met &&= ms <= limit;
    }
    console.log(`heavy case, longest frame gap while it ran ${figures.heavy.longestGap.toFixed(1).padStart(8)} ms`);
    for (const name of ["heavy", "textbook"]) {
        const f = figures[name];
        console.log(`${(name + ", engine in WebAssembly").padEnd(42)} ${f.engine.toFixed(1).padStart(8)} ms;` +
            ` zentrivox-cli > /dev/null ${f.native.toFixed(1)} ms; ratio ${(f.engine / f.native).toFixed(2)}`);
    }
    console.log(`${"heavy, engine warm (same page, after 3 runs)".padEnd(42)} ${figures.warm.toFixed(1).padStart(8)} ms;` +
        ` ratio ${(figures.warm / figures.heavy.native).toFixed(2)}`);
    process.exitCode = met ? 0 : 1;
})();
