// The input byte queue and the blocking key read.
#include <cctype>
#include <cstdlib>

#include "console/console.h"
#include "console/key_codes.h"
#include "platform/clock.h"

namespace orvane::console {

// Keeps a ring of input bytes with an event that tracks whether any bytes wait. PushKey, PushKeys,
// PushKeyFront and PushMouseClick add bytes under the lock and set the event. PeekKey and PopKey
// take bytes, and InputEmpty resets the event whenever it finds the ring empty. ReadKey waits on
// the event, then polls the input driver through KeyAvailable, sleeping longer once input has been
// idle. It applies the Ctrl+S and Ctrl+A commands before popping the byte it returns.
bool Console::ResetInput(int capacity) {
  ScopedConsoleLock hold(lock_);
  // Waiting bytes are dropped, so the event is reset with them.
  inputEvent_.Reset();
  readIndex_ = writeIndex_ = 0;
  if (capacity < 1) capacity = 0;
  void* grown = allocator_.Reallocate(inputBuffer_, static_cast<std::size_t>(capacity));
  // For capacity 0 the result is stored even when null, which leaves no buffer; InputFull then
  // reports full and every push is refused.
  if (grown || capacity == 0) {
    inputBuffer_ = static_cast<unsigned char*>(grown);
    inputCapacity_ = capacity;
  }
  // On failure the old buffer and its capacity stay (empty).
  return inputBuffer_ != nullptr;
}

bool Console::InputEmpty() {
  ScopedConsoleLock hold(lock_);
  // Having no buffer counts as empty.
  if (readIndex_ == writeIndex_ || !inputBuffer_) {
    inputEvent_.Reset();
    return true;
  }
  return false;
}

bool Console::InputFull() {
  ScopedConsoleLock hold(lock_);
  if (!inputBuffer_) return true;
  // Capacity 4 with write 3 and read 0 gives (3 + 1) % 4 = 0, so the ring is full holding 3 bytes.
  if ((writeIndex_ + 1) % inputCapacity_ == readIndex_) {
    // A full ring holds bytes, so the event is set.
    inputEvent_.Set();
    return true;
  }
  return false;
}

bool Console::PushKey(unsigned char byte) {
  ScopedConsoleLock hold(lock_);
  if (InputFull()) return false;
  inputBuffer_[writeIndex_] = byte;
  writeIndex_ = (writeIndex_ + 1) % inputCapacity_;
  // This timestamp feeds ReadKey's idle measure.
  lastInputTime_ = platform::TickCount();
  inputEvent_.Set();
  return true;
}

void Console::PushKeys(const char* bytes, int length) {
  if (!bytes) return;
  ScopedConsoleLock hold(lock_);
  if (length < 0) {
    // Bytes are pushed one at a time; once the ring fills, the rest are dropped.
    for (const char* p = bytes; *p; ++p) PushKey(static_cast<unsigned char>(*p));
  } else {
    for (int i = 0; i < length; ++i) PushKey(static_cast<unsigned char>(bytes[i]));
  }
}

void Console::PushMouseClick(int x, int y) {
  ScopedConsoleLock hold(lock_);
  // The click is remembered even when its sequence does not fit.
  clickWaiting_ = true;
  clickX_ = x;
  clickY_ = y;
  const char sequence[] = {static_cast<char>(keys::kEsc), static_cast<char>(keys::kCsi),
                           static_cast<char>(keys::kMouseClick)};
  // Free slots are capacity − 1 − used. With capacity 8, read 6 and write 2, used is (2 − 6 + 8) %
  // 8 = 4, leaving 3 free, enough for the sequence.
  if (inputCapacity_ > 0 && inputCapacity_ - 1 - (writeIndex_ - readIndex_ + inputCapacity_) % inputCapacity_ >= 3)
    PushKeys(sequence, 3);  // all three or none: half a sequence would be read as other keys
}

bool Console::TakeMouseClick(int* x, int* y) {
  ScopedConsoleLock hold(lock_);
  if (!clickWaiting_) return false;
  clickWaiting_ = false;
  *x = clickX_;
  *y = clickY_;
  return true;
}

bool Console::PushKeyFront(unsigned char byte) {
  ScopedConsoleLock hold(lock_);
  if (InputFull()) return false;
  // Read steps back one slot, wrapping from 0 to capacity − 1, so this byte becomes the next one
  // read.
  readIndex_ = readIndex_ == 0 ? inputCapacity_ - 1 : readIndex_ - 1;
  inputBuffer_[readIndex_] = byte;
  lastInputTime_ = platform::TickCount();
  inputEvent_.Set();
  return true;
}

bool Console::PeekKey(unsigned char* byte) {
  ScopedConsoleLock hold(lock_);
  if (InputEmpty()) return false;
  *byte = inputBuffer_[readIndex_];
  return true;
}

bool Console::PopKey(unsigned char* byte) {
  ScopedConsoleLock hold(lock_);
  if (InputEmpty()) return false;
  *byte = inputBuffer_[readIndex_];
  readIndex_ = (readIndex_ + 1) % inputCapacity_;
  InputEmpty();  // resets the event when that was the last byte
  return true;
}

bool Console::KeyAvailable() {
  ScopedConsoleLock hold(lock_);
  // The driver is polled first, so host input reaches the queue before the emptiness test.
  if (inputDriver_) inputDriver_->Poll();
  return !InputEmpty();
}

void Console::SetControlKeyCommands(bool on) {
  ScopedConsoleLock hold(lock_);
  controlKeyCommands_ = on;
}

std::uint32_t Console::LastInputTime() {
  ScopedConsoleLock hold(lock_);
  return lastInputTime_;
}

unsigned char Console::WaitAndPop() {
  while (!KeyAvailable()) platform::SleepMs(50);
  unsigned char byte = 0;
  PopKey(&byte);
  return byte;
}

void Console::ApplyControlKeyCommands() {
  unsigned char head;
  if (!PeekKey(&head)) return;
  if (head == 0x13) {  // Ctrl+S: pause until any key, which is swallowed
    PopKey(&head);
    WaitAndPop();
  } else if (head == 0x01) {  // Ctrl+A: takes the next key as its argument
    PopKey(&head);
    // Lowercasing makes 'A' and 'a' alike; any argument outside the listed ones rings the bell.
    const int next = std::tolower(WaitAndPop());
    if (next != 0x01 && next != 'a' && next != 0x0E && next != 'n' && next != 0x18 &&
        next != 'x' && next != 0x1A && next != 'z')
      WriteString("\a");
  }
}

unsigned char Console::ReadKey() {
  for (;;) {
    // Another reader may empty the ring between the wake and this check, so the loop tests again
    // through KeyAvailable.
    inputEvent_.Wait(platform::kInfinite);
    while (!KeyAvailable()) {
      const std::uint32_t since = platform::TickCount() - LastInputTime();
      const std::int32_t signedSince = static_cast<std::int32_t>(since);
      // Taken as signed and absolute, a lastInputTime_ stamped just after the tick was read still
      // counts as recent. Beyond 10000 ms idle the loop sleeps 200 ms, otherwise 20 ms.
      const bool idle = std::abs(static_cast<long long>(signedSince)) > idleThresholdMs_;
      platform::SleepMs(static_cast<std::uint32_t>(idle ? pollLongMs_ : pollShortMs_));
    }
    bool commands;
    {
      ScopedConsoleLock hold(lock_);
      commands = controlKeyCommands_;
    }
    if (!commands) break;
    ApplyControlKeyCommands();
    // The commands may consume the waiting bytes; when none remain, the loop waits again.
    if (KeyAvailable()) break;
  }
  unsigned char byte = 0;
  PopKey(&byte);
  return byte;
}

}  // namespace orvane::console
