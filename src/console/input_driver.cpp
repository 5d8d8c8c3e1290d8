/*
 * Default input driver behaviour: attaching stores the console, messages stay unhandled, polling
 * does nothing.
 */
#include "console/drivers.h"

namespace orvane::console {

bool InputDriver::Attach(Console* console) {
  console_ = console;
  // Succeeds only for a non-null console, though a null one is still stored.
  return console != nullptr;
}

bool InputDriver::HandleMessage(MessageCode, MessageWParam, MessageLParam) { return false; }

void InputDriver::Poll() {}

}  // namespace orvane::console
