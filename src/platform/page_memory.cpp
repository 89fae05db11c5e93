// The pages are written whole at every pass, each time after a sleep in which the processor
// has forgotten its address translations: in ordinary 4 KiB pages that costs some 600 misses
// a pass, in 2 MiB pages two. Where the system gives no huge pages they are ordinary ones.
#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace {

constexpr size_t HugePage = size_t{2} << 20;
constexpr size_t PagesSpan = 2 * HugePage;
static_assert(sizeof(PagePair) <= PagesSpan);

struct PageStore {
  PagePair pages;
};

PageStore fallback;

PageStore* mapPages() {
  // One huge page more than needed, so that the pages can start on a boundary; the rest of the
  // mapping, before and after them, is given back.
  constexpr size_t Mapped = PagesSpan + HugePage;
  void* raw = mmap(nullptr, Mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return &fallback;
  char* first = static_cast<char*>(raw);
  const size_t head = (HugePage - reinterpret_cast<uintptr_t>(first) % HugePage) % HugePage;
  if (head > 0) munmap(first, head);
  char* start = first + head;
  munmap(start + PagesSpan, Mapped - head - PagesSpan);
  // Only advice: refused, the pages stay in ordinary ones.
  madvise(start, PagesSpan, MADV_HUGEPAGE);
  return new (start) PageStore;
}

} // namespace

PagePair& pageMemory() {
  static PageStore* store = mapPages();
  return store->pages;
}
