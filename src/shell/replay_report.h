// A fast replay's report for machines (--report json): whether the recording is a session this
// game plays the same, each run's end, score, level, seconds, level skips and last page.
#pragma once

// At a run's end, while its last page is still the one presented.
void noteReportedRun(int run);
// True when the recording is of other rules: the report then says so, and nothing is played.
bool reportOtherRules();
// Writes the report on standard output. `status` is what the replay ended with (0: played as
// recorded).
void writeReport(int status);
