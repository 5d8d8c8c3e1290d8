// The do-nothing output driver: a console with it is an invisible grid. Real drivers derive from
// it and override what they paint.
#pragma once
#include <cstddef>

#include "console/drivers.h"

namespace orvane::console {

class NullOutputDriver : public OutputDriver {
 public:
  NullOutputDriver();

  // The driver's name, shown to users (e.g. in an About page).
  const char* Name() const { return name_; }
  // Names of kNameCapacity − 2 characters or more are not stored (the old name stays).
  void SetName(const char* name);

  bool Attach(Console* console) override;
  bool HandleMessage(MessageCode message, MessageWParam wParam, MessageLParam lParam) override;
  void OnCharWritten(unsigned char byte) override;
  void OnStringWritten(const char* text) override;
  void OnCursorMoved(int x, int y) override;
  void Refresh(int x1, int y1, int x2, int y2) override;
  void OnResizing() override;
  void Scroll(int dx, int dy, int x1, int y1, int x2, int y2) override;
  void OnResized() override;
  void SaveState() override;
  void RestoreState() override;
  bool GetOptionFlag() override;
  void SetOptionFlag(bool on) override;
  bool CanResize(int columns, int rows) override;
  void SetOptionValue(int value) override;
  void Beep() override;

  Console* AttachedConsole() const { return console_; }

  static constexpr std::size_t kNameCapacity = 2052;

 protected:
  char name_[kNameCapacity];
  Console* console_ = nullptr;
  // Storage of the host options the console never uses.
  bool stateSaved_ = false;
  bool optionFlag_ = false;
  int optionValue_ = 0;
};

}  // namespace orvane::console
