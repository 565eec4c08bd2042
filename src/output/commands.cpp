#include "output/commands.h"

#include <utility>

namespace nb {

Outcome RunCommand(Session& s, const CommandDef& command) {
  s.outcome = {};
  // Also when the command throws something else (a render too large for the memory).
  struct ForgetStop {
    Services& svc;
    ~ForgetStop() { svc.ClearStop(); }
  } forget{s.svc};
  try {
    command.click(s);
  } catch (const Stopped&) {
    s.outcome.kind = Outcome::Kind::kStopped;
    // What the pad shows is no longer what was captured.
    if (command.id != CommandId::kFull) s.st.CanvasCaptured = 0;
  }
  return std::exchange(s.outcome, {});
}

Outcome RetrySave(Session& s, const CommandDef& command) {
  s.outcome = {};
  if (command.id == CommandId::kSave) SavePaintedPad(s);
  if (command.id == CommandId::kFull) SaveRender(s);
  return std::exchange(s.outcome, {});
}

}  // namespace nb
