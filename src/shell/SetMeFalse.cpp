#include "src/shell/SetMeFalse.h"

#include "engine/SceneObject.h"

const engine::InvokeTable* SetMeFalse::Invokables() const {
  static const engine::InvokeTable table =
      engine::MakeInvokeTable<SetMeFalse>({{"SetMeFalseAfter", &SetMeFalse::SetMeFalseAfter}});
  return &table;
}

void SetMeFalse::OnEnable() { Invoke("SetMeFalseAfter", timer); }

// Shown again later, the object waits the full time again.
void SetMeFalse::OnDisable() { CancelInvoke(); }

void SetMeFalse::SetMeFalseAfter() { GetObject().SetActive(false); }
