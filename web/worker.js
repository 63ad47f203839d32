// The worker half of zentrivox.analyse: loads the engine, then answers one message per analysis.
// Joined after the engine's own script, in the worker the page starts from a blob.
"use strict";

const enginePromise = createZentrivoxEngine();
const utf8 = new TextDecoder("utf-8");
const toUtf8 = new TextEncoder();

enginePromise.then(
    () => self.postMessage({ ready: true }),
    (error) => self.postMessage({ ready: false, failure: String(error) }),
);

// A C string of `text` in the engine's heap; the caller frees it.
function heapString(engine, text) {
    const size = engine.lengthBytesUTF8(text) + 1;
    const at = engine._malloc(size);
    engine.stringToUTF8(text, at, size);
    return at;
}

function heapText(engine, at, size) {
    return size === 0 ? "" : utf8.decode(engine.HEAPU8.subarray(at, at + size));
}

self.onmessage = async (event) => {
    const { id, netlist, file, commandLine } = event.data;
    const engine = await enginePromise;
    let netlistAt = 0;
    let argumentsAt = 0;
    let fileAt = 0;
    try {
        const isText = typeof netlist === "string";
        const bytes = isText ? toUtf8.encode(netlist) : netlist;
        netlistAt = engine._malloc(bytes.length + 1);
        engine.HEAPU8.set(bytes, netlistAt);
        argumentsAt = heapString(engine, commandLine.map((argument) => argument + "\n").join(""));
        fileAt = heapString(engine, file);
        const start = performance.now();
        const status = engine._zentrivox_run(netlistAt, bytes.length, isText ? 1 : 0, fileAt,
            argumentsAt);
        const engineMs = performance.now() - start;
        const output = heapText(engine, engine._zentrivox_output(), engine._zentrivox_output_size());
        const errors = heapText(engine, engine._zentrivox_errors(), engine._zentrivox_errors_size());
        self.postMessage({ id, output, status, errors, engineMs });
    } catch (error) {
        self.postMessage({ id, failure: String(error) });
    } finally {
        if (netlistAt) engine._free(netlistAt);
        if (argumentsAt) engine._free(argumentsAt);
        if (fileAt) engine._free(fileAt);
    }
};
