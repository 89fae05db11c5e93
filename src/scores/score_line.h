// Below the table where it is drawn in the game window: the run's score and level in the HUD's
// own pictures and, at "Play again?", the two answers.
#pragma once

// Shows the line (with the answers when asked) where the console has room for it; nothing
// elsewhere. The pictures are read at the first call of a screen.
void showScoreLine(bool withAnswers);
// The screen's end: the line and its pictures go.
void endScoreLine();
