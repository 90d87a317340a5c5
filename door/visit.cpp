// One visit run to its end, with anything that escapes ending as a run-time error.
#include "door/visit.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/program_exit.h"
#include "console/error_handler.h"
#include "door/door_flow.h"
#include "platform/files/file_names.h"
#include "session/session_end.h"

namespace dalwick::door {
namespace {

constexpr int kOutOfMemory = 7;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kOverflow = 6;
constexpr int kOutOfStringSpace = 14;
constexpr int kInternalError = 51;

// Rethrows the stored exception to get its type back. The text is copied into a string, so it
// outlives the exception object.
std::string Describe(std::exception_ptr escaped) {
  try {
    std::rethrow_exception(escaped);
  } catch (const platform::FileFailure& failure) {
    return "file failure " + std::to_string(failure.errNumber);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

// Sorts by type through a rethrow, as Describe does; a type with no handler of its own ends as 51.
int EscapedErrorNumber(std::exception_ptr escaped) {
  try {
    std::rethrow_exception(escaped);
  } catch (const platform::FileFailure& failure) {
    return failure.errNumber;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::length_error&) {
    return kOutOfStringSpace;
  } catch (const std::out_of_range&) {
    return kSubscriptOutOfRange;
  } catch (const std::overflow_error&) {
    return kOverflow;
  } catch (const std::range_error&) {
    return kOverflow;
  } catch (const std::system_error& e) {
    const std::error_category& category = e.code().category();
    // Only these two categories hold host error numbers that can be translated. A
    // std::ios_base::failure, for instance, is a system_error too, but its iostream category sends
    // it to 51.
    if (category == std::generic_category() || category == std::system_category()) {
      return platform::RunTimeErrorNumber(e.code().value());
    }
    return kInternalError;
  } catch (...) {
    return kInternalError;
  }
}

VisitEnd RunVisit(session::SessionContext& ctx, DoorParts& parts) {
  // Both writers of TOLVANE.ERR find it through the session's file names.
  ctx.console.files = &ctx.files;
  std::exception_ptr escaped;
  try {
    RunDoor(ctx, parts);
  } catch (const common::ProgramExit& exit) {
    // An orderly end, whatever its exit code: escaped stays empty. This handler must stand before
    // the catch-all, which would otherwise log a plain exit as a run-time error.
    return {.exitCode = exit.exitCode};
  } catch (...) {
    // The pointer keeps the exception alive after this handler, so it can be rethrown twice below,
    // once for its text and once for its number.
    escaped = std::current_exception();
  }
  VisitEnd end{.exitCode = 1, .escaped = Describe(escaped)};
  try {
    // The error is reported before the write-back is tried, so a write-back that fails cannot keep
    // the first error from being reported.
    console::ReportRuntimeError(ctx.console, EscapedErrorNumber(escaped),
                                console::ErrorLocation::kNone, "in the door: " + end.escaped);
    session::WriteBackAfterRunTimeError(ctx);
  } catch (const common::ProgramExit& exit) {
    // The write-back failed in its turn and went through the handler.
    end.exitCode = exit.exitCode;
  }
  return end;
}

}  // namespace dalwick::door
