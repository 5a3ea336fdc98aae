// Where things stand on the game screen, written once: the screen draws by
// it, and the players' rules read the score bar's top as the floor of the
// field. Positions are pixels on the 800 x 600 screen.
#pragma once

namespace Layout {

// The black bar at the foot of the screen with both scores; players keep
// above its top.
const int SCORE_BAR_Y = 570;
const int SCORE_BAR_H = 50;
const int SCORE_TEXT_Y = 568;
// Player 1's score on the left, player 2's from the middle on.
const int SCORE_TEXT_X[2] = {10, 420};
// The source's status (who watches) at the bar's right end.
const int STATUS_TEXT_X = 630;

// Where the players stand when the match starts: this far from the top and
// from their own side's edge.
const int START_MARGIN = 10;

// The texts of a round that is over.
const int ROUND_TEXT_X = 270;
const int WINNER_TEXT_Y = 250;
const int NEXT_ROUND_TEXT_Y = 300;
// Which player this machine plays, in a network match.
const int OWN_PLAYER_TEXT_Y = 350;

// The figures F6 shows, just above the score bar.
const int FIGURES_X = 10;
const int FIGURES_Y = 535;

// A notice over the match (a network match waiting or ended), wrapped to
// its width.
const int NOTICE_X = 60;
const int NOTICE_Y = 220;
const int NOTICE_WIDTH = 680;
const int NOTICE_LINE_HEIGHT = 30;

}  // namespace Layout
