/*
 * Implements the output driver that paints nothing: each painting and notification hook returns at
 * once, so an attached console keeps its grid without showing it. Only the name, the attached
 * console and the host option values are stored, and they are read back unchanged.
 */
#include "console/null_output_driver.h"

#include <cstring>

namespace orvane::console {

NullOutputDriver::NullOutputDriver() {
  name_[0] = '\0';
  SetName("Tessera NULL Output Driver");
}

void NullOutputDriver::SetName(const char* name) {
  if (!name) return;
  const std::size_t n = std::strlen(name);
  // Copying n + 1 bytes brings the terminating zero along, and with n below kNameCapacity − 2 that
  // always fits in name_.
  if (n >= kNameCapacity - 2) return;
  std::memcpy(name_, name, n + 1);
}

bool NullOutputDriver::Attach(Console* console) {
  console_ = console;
  return console != nullptr;
}

bool NullOutputDriver::HandleMessage(MessageCode, MessageWParam, MessageLParam) { return false; }
void NullOutputDriver::OnCharWritten(unsigned char) {}
void NullOutputDriver::OnStringWritten(const char*) {}
void NullOutputDriver::OnCursorMoved(int, int) {}
void NullOutputDriver::Refresh(int, int, int, int) {}
void NullOutputDriver::OnResizing() {}
void NullOutputDriver::Scroll(int, int, int, int, int, int) {}
void NullOutputDriver::OnResized() {}
void NullOutputDriver::SaveState() { stateSaved_ = true; }
void NullOutputDriver::RestoreState() { stateSaved_ = false; }
bool NullOutputDriver::GetOptionFlag() { return optionFlag_; }
void NullOutputDriver::SetOptionFlag(bool on) { optionFlag_ = on; }
bool NullOutputDriver::CanResize(int, int) { return true; }
void NullOutputDriver::SetOptionValue(int value) { optionValue_ = value; }
void NullOutputDriver::Beep() {}

}  // namespace orvane::console
