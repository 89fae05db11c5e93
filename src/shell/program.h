// The program entry: the options, then runs and high-score screens until the player declines.
#pragma once

int programMain(int argc, char** argv);
