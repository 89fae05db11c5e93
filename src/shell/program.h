// The program entry: runs and high-score screens until the player declines.
#pragma once

int programMain();
