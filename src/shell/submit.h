// Sending a recording to a leaderboard (--submit, --board): the board replays it and lists
// only what its replay made.
#pragma once

#include <string>
#include <vector>

// The program's exit statuses for a submission; 2 stays the usage error.
enum SubmitStatus {
  SubmitVerified = 0,
  SubmitRejected = 1,
  SubmitUsage = 2,
  SubmitUnreachable = 3
};

struct SubmitRequest {
  std::string file;
  std::string board; // http://HOST[:PORT][/PATH]
  std::string player;
  double waitSeconds = 60;
};

// Only http:// addresses of a host and an optional port and path.
bool isBoardUrl(const std::string& url);
// Uploads and waits for the verdict; one line a run ("run 1: verified, score 12340, rank 7 of
// 120"), or the reason it was rejected or could not be sent. Returns a SubmitStatus.
int submitRecording(const SubmitRequest& request, std::vector<std::string>& lines);
