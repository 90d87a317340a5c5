// The programs' signals in one place: what is ignored, what ends a visit in
// order, and what is put right before a signal ends the process.
#pragma once

namespace dalwick::platform {

/// What SIGHUP, SIGTERM and SIGINT do to a program.
enum class SignalEndings {
  /// They end the process, after the cleanups (dalwadd, a viewer, --check).
  kEndTheProgram,
  /// The door's visit: SIGHUP is survived (the line itself reports a
  /// hang-up), and the first SIGTERM or SIGINT asks the visit to end as at a
  /// lost carrier (EndingSignal); a second one ends the process.
  kEndTheVisit,
};

/// Installs the program's handlers, once (later calls change nothing), and
/// lets the signals it handles through whatever mask the parent left:
/// SIGPIPE and SIGXFSZ ignored (a write to a reader that is gone or past the
/// file-size limit fails with EPIPE or EFBIG instead); SIGHUP, SIGTERM and
/// SIGINT as `endings` says; SIGQUIT and the fatal signals run the cleanups
/// and then do what they did before. A signal the parent set to be ignored
/// (nohup, a background job) stays ignored.
void InstallProgramSignals(SignalEndings endings = SignalEndings::kEndTheProgram);

/// SIGPIPE ignored, once: what a line needs even in a program that has not
/// installed the rest (a test).
void IgnoreBrokenPipes();

/// Runs `cleanup` before a signal ends the process (it must be
/// async-signal-safe: the terminal given back, temporaries removed). Each
/// function is kept once; there is room for eight.
void AtSignalEnd(void (*cleanup)());

/// SIGTERM or SIGINT when one has asked the visit to end, else 0.
int EndingSignal();

/// A descriptor readable once an ending signal has come (for the waits);
/// -1 when the program ends by them instead.
int EndingSignalHandle();

/// "SIGTERM", "SIGINT", ...: a signal's name for the sysop.
const char* SignalName(int signal);

}  // namespace dalwick::platform
