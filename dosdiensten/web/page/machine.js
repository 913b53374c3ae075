// One run of a program's module: its imports (lab.*), its waits through Asyncify (the module's
// stack unwound to here, wound back when the wait is over), and its end.
const UNWINDING = 1;
const REWINDING = 2;

export class Run {
  // hooks: present(cells, row, column, screen), beep(), message(code), end(exitCode),
  // callStarting(fn, line, registers) -> error or a Promise of one, callEnded(fn, line, registers),
  // waitKey() -> Promise of code | scan << 8, keyWaiting() -> bool, now() -> {stamp, hundredths}
  constructor(module, hooks) {
    this.hooks = hooks;
    this.ended = false;
    this.stopped = false;
    this.pending = null;
    this.resumeValue = 0;
    const text = (ptr, len) => new TextDecoder().decode(new Uint8Array(this.memory.buffer, ptr, len));
    const waiting = (start) => {
      if (this.exports.asyncify_get_state() === REWINDING) {
        this.exports.asyncify_stop_rewind();
        return this.resumeValue;
      }
      const value = start();
      if (!(value instanceof Promise)) return value;
      this.pending = value;
      this.exports.asyncify_start_unwind(this.asyncifyData);
      return 0;
    };
    const lab = {
      wait_key: () => waiting(() => hooks.waitKey()),
      key_waiting: () => (hooks.keyWaiting() ? 1 : 0),
      present: (cells, row, column) =>
        hooks.present(new Uint8Array(this.memory.buffer, cells, this.screen.rows * this.screen.columns * 2), row, column,
                      this.screen),
      beep: () => hooks.beep(),
      message: (code) => hooks.message(code),
      end_run: (code) =>
        waiting(() => {
          this.ended = true;
          hooks.end(code);
          return new Promise(() => {});
        }),
      call_starting: (fn, line, lineLength, regs, regsLength) =>
        waiting(() => hooks.callStarting(fn, text(line, lineLength), text(regs, regsLength))),
      call_ended: (fn, line, lineLength, regs, regsLength) =>
        hooks.callEnded(fn, text(line, lineLength), text(regs, regsLength)),
      now: (hundredthsPtr) => {
        const { stamp, hundredths } = hooks.now();
        new Uint32Array(this.memory.buffer, hundredthsPtr, 1)[0] = hundredths;
        return stamp;
      },
    };
    this.instance = new WebAssembly.Instance(module, { lab });
    this.exports = this.instance.exports;
    this.memory = this.exports.memory;
    // The screen's shape, as the module gives it.
    this.screen = { rows: this.exports.lab_screen_rows(), columns: this.exports.lab_screen_columns() };
    this.exports._initialize();
    this.asyncifyData = this.exports.lab_asyncify_data();
  }

  disk() {
    return new Uint8Array(this.memory.buffer, this.exports.lab_disk(), this.exports.lab_disk_size());
  }

  putText(ptr, bytes, room) {
    const view = new Uint8Array(this.memory.buffer, ptr, room);
    view.fill(0);
    view.set(bytes.subarray(0, room - 1));
  }

  // The whole run; resolves when it has ended, or when it was stopped at a wait.
  async start(tail, programPath, startDirectory) {
    this.putText(this.exports.lab_tail(), tail, this.exports.lab_tail_size());
    this.putText(this.exports.lab_program_path(), programPath, this.exports.lab_program_path_size());
    this.putText(this.exports.lab_start_directory(), startDirectory, this.exports.lab_start_directory_size());
    for (;;) {
      const result = this.exports.lab_run(1);
      if (this.exports.asyncify_get_state() !== UNWINDING) {
        if (result !== 0) this.hooks.end(-result);
        this.ended = true;
        return;
      }
      this.exports.asyncify_stop_unwind();
      if (this.ended) return;
      const pending = this.pending;
      this.pending = null;
      this.resumeValue = await Promise.race([pending, this.stopPromise()]);
      if (this.stopped) return;
      this.exports.asyncify_start_rewind(this.asyncifyData);
    }
  }

  stopPromise() {
    return new Promise((resolve) => (this.stopResolve = resolve));
  }

  // Stopped at its wait: the run never goes on.
  stop() {
    this.stopped = true;
    if (this.stopResolve) this.stopResolve(0);
  }
}
