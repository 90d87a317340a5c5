// The caller's terminal at start-up.
#include "session/caller_terminal.h"

#include "console/terminal_detect.h"
#include "platform/base/settings.h"
#include "platform/line/utf8_codec.h"

namespace dalwick::session {

// Turns the environment's words into terminal settings, then decides whether the caller's line
// gets a UTF-8 filter. A charset word other than utf8 or cp437 keeps the default. A charset fixed
// there wins over the terminal's own answer.
TerminalSettings TerminalSettingsOf(const platform::Environment& env) {
  TerminalSettings settings;
  settings.detect = platform::WordOf(env, platform::kDetectSetting) == "on";
  const std::string_view charset = platform::WordOf(env, platform::kCharsetSetting);
  if (charset == "utf8") settings.charset = CharsetSetting::kUtf8;
  if (charset == "cp437") settings.charset = CharsetSetting::kCp437;
  return settings;
}

void SetUpCallersTerminal(SessionContext& ctx) {
  console::Console& console = ctx.console;
  const record::CallerSession& s = ctx.record();
  if (s.localMode) return;
  const TerminalSettings settings = TerminalSettingsOf(ctx.env);
  const bool askUtf8 = settings.charset == CharsetSetting::kAuto;
  bool utf8 = settings.charset == CharsetSetting::kUtf8;
  if (settings.detect && (!s.ansiGraphics || askUtf8)) {
    const console::TerminalAnswer answer =
        console::DetectTerminal(console, {.askUtf8 = askUtf8, .limit = kDetectLimit});
    // No answer counts as no UTF-8, and the line stays unfiltered.
    if (askUtf8) utf8 = answer.utf8.value_or(false);
  }
  // Find keeps a repeated call from adding a second filter.
  if (utf8 && ctx.lineFilters != nullptr &&
      ctx.lineFilters->Find<platform::Utf8Terminal>() == nullptr) {
    ctx.lineFilters->AddNextToDoor(std::make_unique<platform::Utf8Terminal>());
  }
}

}  // namespace dalwick::session
