// The page flip and the work page it carries from run to run.
#pragma once

// Shows the page just drawn and makes the other one the work page.
void flipPages();
// Program-wide, never reset between runs.
int currentWorkPage();
void resetPageFlip(); // back to program start: page 0 is the next work page
