#include "output/commands.h"

namespace nb {

Outcome RunCommand(Session& s, const CommandDef& command) {
  // Also when the command throws something else (a render too large for the memory).
  struct ForgetStop {
    Services& svc;
    ~ForgetStop() { svc.ClearStop(); }
  } forget{s.svc};
  try {
    return command.click(s);
  } catch (const Stopped&) {
    // What the pad shows is no longer what was captured.
    if (command.id != CommandId::kFull) s.st.CanvasCaptured = false;
    Outcome stopped;
    stopped.kind = Outcome::Kind::kStopped;
    return stopped;
  }
}

Outcome RetrySave(Session& s, const CommandDef& command) {
  if (command.id == CommandId::kSave) return SavePaintedPad(s);
  if (command.id == CommandId::kFull) return SaveRender(s);
  return {};
}

}  // namespace nb
