// The caller's terminal at start-up.
#include "session/caller_terminal.h"

#include "console/terminal_detect.h"
#include "platform/base/settings.h"

namespace dalwick::session {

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
  if (s.localMode || !console.line.OpenFailure().empty()) return;
  const TerminalSettings settings = TerminalSettingsOf(ctx.env);
  const bool askUtf8 = settings.charset == CharsetSetting::kAuto;
  bool utf8 = settings.charset == CharsetSetting::kUtf8;
  if (settings.detect && (!s.ansiGraphics || askUtf8)) {
    const console::TerminalAnswer answer =
        console::DetectTerminal(console, {.askUtf8 = askUtf8, .limit = kDetectLimit});
    if (askUtf8) utf8 = answer.utf8.value_or(false);
  }
  console.line.UseUtf8(utf8);
}

}  // namespace dalwick::session
