// The real backend's one seam for its tests: the present limiter's clock, held where a test puts
// it.
#pragma once

// From now on the limiter reads `seconds` as the time; a negative value gives it back the
// steady clock. Nothing else of the backend reads this.
void holdPresentClockForTests(double seconds);
