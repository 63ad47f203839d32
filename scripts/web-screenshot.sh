#!/usr/bin/env bash
# Takes the README's pictures of the page in headless chromium: the inverting amplifier analysed,
# its log (OUTPUT.png) and its system step by step after the stamp of R2 (OUTPUT-sistema.png).
#   scripts/web-screenshot.sh [OUTPUT.png]      (default: docs/web.png)
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/web.png}")
[ -d tests/web/node_modules/playwright-core ] || scripts/setup.sh --tests web
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" >/dev/null
mkdir -p "$(dirname "$output")"
node - "$PWD" "$output" <<'SCRIPT'
const [root, output] = process.argv.slice(2);
const { chromium } = require(root + "/tests/web/node_modules/playwright-core");
(async () => {
    const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
    const page = await browser.newPage({ viewport: { width: 1100, height: 700 } });
    await page.goto("file://" + root + "/build/web/index.html");
    await page.waitForSelector("html[data-pronto]");
    await page.click('button[data-exemplo="amplificador-inversor.net"]');
    await page.waitForFunction(() => zentrivoxPagina.analyses() > 0);
    await page.screenshot({ path: output });
    await page.click("#aba-analise");
    await page.waitForSelector('#analise[data-registro="doubles"]');
    await page.selectOption("#etapa", { label: "Estampa de R2" });
    await page.screenshot({ path: output.replace(/\.png$/, "") + "-sistema.png" });
    await browser.close();
})();
SCRIPT
echo "screenshot: $output ${output%.png}-sistema.png"
