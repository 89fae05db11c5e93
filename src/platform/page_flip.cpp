// The page flip and the work page it carries from run to run.
#include "platform/page_flip.h"

#include "platform/screen.h"

namespace {

int workPage = 0;

} // namespace

void flipPages() {
  setPages(workPage, 1 - workPage);
  workPage = 1 - workPage;
}

int currentWorkPage() {
  return workPage;
}

void resetPageFlip() {
  workPage = 0;
}
