// Windows reads the viewed file with ReadFile: no mappings, and nothing to guard.
#include "platform/mapped_view.h"

namespace orvane::platform {

bool MappedView::Supported() { return false; }

bool MappedView::Map(const ReadOnlyFile&, std::uint64_t, std::uint32_t) { return false; }

void MappedView::Unmap() {
  data_ = nullptr;
  length_ = 0;
}

bool ReadMapped(const void*, std::size_t, void (*read)(void*), void* context) {
  read(context);
  return true;
}

}  // namespace orvane::platform
