// The virtual PC's WebAssembly for the page and its workers, an instance each.
//
// The show's program stops for the page at every retrace and key wait, deep in its
// own calls, and goes on when the page resumes it. Where the browser switches
// stacks for WebAssembly (WebAssembly.Suspending and WebAssembly.promising), the
// program runs as compiled (dravel.wasm): its stop is an import that suspends it
// and its start an export that may be suspended, both put in place here as the
// module is instantiated. Elsewhere it is the build that emscripten's Asyncify
// instruments (dravel_asyncify.wasm), which unwinds the program's stack at a stop
// and rewinds it at the resume, and runs slower for it.
//
// Either way a program is { dravel, start, resume }: `dravel` the module, with its
// C interface (page_interface.cpp); start() runs the new run's program up to its
// first stop, or its end, and resume() on to the next. Each returns a promise that
// settles within the microtasks of the call, so nothing else of the page runs
// while the program does, as with a call that returned at the stop.

// Whether this browser runs the program with stack switching. (The service worker
// asks the same, to keep only the build the page loads.)
export const stackSwitching = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';

export function loadProgram() {
  return stackSwitching ? withStackSwitching() : withUnwinding();
}

async function withUnwinding() {
  const { default: createDravel } = await import('./dravel_asyncify.mjs');
  const dravel = await createDravel();
  return {
    dravel,
    start: async () => dravel._dravel_show_start(),
    resume: async () => dravel.resume(),
  };
}

async function withStackSwitching() {
  const { default: createDravel } = await import('./dravel.mjs');
  let startExport = null;
  let stopped = null; // tells start() or resume() that the program stopped
  let goOn = null; // resumes the stopped program
  const stop = new WebAssembly.Suspending(() => new Promise((resume) => {
    goOn = resume;
    stopped();
  }));
  const wasm = new URL('dravel.wasm', import.meta.url);
  const instantiate = async (imports) => {
    try {
      return await WebAssembly.instantiateStreaming(fetch(wasm), imports);
    } catch {
      // A server that sends another type than application/wasm: compiled once it is all here.
      return WebAssembly.instantiate(await (await fetch(wasm)).arrayBuffer(), imports);
    }
  };
  const dravel = await new Promise((resolve, reject) => {
    createDravel({
      instantiateWasm(imports, receive) {
        imports.env.dravel_page_yield = stop;
        instantiate(imports).then(({ instance, module }) => {
          startExport = WebAssembly.promising(instance.exports.dravel_show_start);
          receive(instance, module);
        }, reject);
        return {}; // the exports come through receive
      },
    }).then(resolve, reject);
  });

  // The C stack of the program that runs or stands stopped; a run given up while
  // stopped leaves its frames there, so the next start begins where that one did.
  let base = null;
  let ended = null; // settles when the run's program returns
  const atStop = () => new Promise((resolve) => (stopped = resolve));
  return {
    dravel,
    start() {
      if (base !== null) dravel.stackRestore(base);
      base = dravel.stackSave();
      const stop = atStop();
      ended = startExport();
      return Promise.race([stop, ended]);
    },
    resume() {
      const stop = atStop();
      goOn();
      return Promise.race([stop, ended]);
    },
  };
}
