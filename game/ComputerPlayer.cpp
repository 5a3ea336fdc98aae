#include "ComputerPlayer.h"

#include <cstdlib>

#include "Framework.h"
#include "Layout.h"

namespace {

// The rules as a player learns them by playing (Player.cpp): gunners move 4
// pixels a step, bullets 6, and a shot needs 13 steps since the last one.
const int MOVE_SPEED = 4;
const int BULLET_SPEED = 6;
const int BULLET_SIZE = 15;
const int SHOT_STEPS = 13;
// Near enough to the row it wants: a step of 4 pixels would overshoot.
const int ROW_SLACK = 2;
// How far from the row that meets the opponent's middle a shot still hits
// him (a bullet overlaps a gunner from 39 pixels above that row to 39
// below), and the steps it tries rows in.
const int HIT_REACH = 32;
const int LANE_STEP = 8;

const ComputerPlayer::Skill SKILLS[ComputerPlayer::LEVELS] = {
    // name, reaction, aim error, dodge %, lead, clearance, hesitate, steps,
    // fire delay, distance from the middle
    {"easy", 12, 48, 45, 28, 4, 30, 16, 16, 300},
    {"normal", 8, 28, 70, 32, 6, 16, 10, 8, 220},
    {"hard", 5, 16, 85, 28, 8, 8, 6, 3, 150},
};

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

bool Overlaps(int top, int height, int otherTop, int otherHeight) {
    return top < otherTop + otherHeight && top + height > otherTop;
}

}  // namespace

const ComputerPlayer::Skill& ComputerPlayer::GetSkill(Level level) {
    return SKILLS[level];
}

bool ComputerPlayer::ParseLevel(const std::string& name, Level* level) {
    for (int i = 0; i < LEVELS; ++i) {
        if (name == SKILLS[i].name) {
            *level = static_cast<Level>(i);
            return true;
        }
    }
    return false;
}

std::string ComputerPlayer::GetPlayerName(Level level) {
    return std::string("computer-") + SKILLS[level].name;
}

Uint32 ComputerPlayer::GetMatchSeed(Level level) {
    return 0x2545F491u + static_cast<Uint32>(level) * 0x9E3779B9u;
}

ComputerPlayer::ComputerPlayer(int player, Level level, Uint32 seed)
    : player(player),
      level(level),
      skill(SKILLS[level]),
      random(seed != 0 ? seed : 1),
      ring(),
      steps(0),
      noticed(),
      nextNoticed(0),
      stepsSinceShot(-1),
      fireWait(0),
      aimOffset(0),
      hesitating(0) {
    for (Noticed& bullet : noticed) {
        bullet.y = -1;
    }
    // The match starts as a shot does: the first one waits the interval.
}

// A xorshift of its own: the same seed gives the same chances with any
// standard library, and nothing else draws from it.
int ComputerPlayer::Below(int n) {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return n > 0 ? static_cast<int>(random % static_cast<Uint32>(n)) : 0;
}

Uint16 ComputerPlayer::Decide(const Match& match) {
    Look(match);
    const Sight& seen = Seen();
    ++steps;
    ++stepsSinceShot;
    // Its own gun it knows at once, as a player hears his shot: a new round
    // gives the next one only after the interval, counted from the Enter
    // that starts it, so it counts from every step the round is over.
    if (match.IsRoundOver()) {
        stepsSinceShot = 0;
    }
    if (seen.roundOver) {
        hesitating = 0;
        return 0;
    }
    if (hesitating > 0) {
        --hesitating;
        return 0;
    }
    if (Below(1000) < skill.hesitatePerMille) {
        hesitating = Below(skill.hesitateSteps);
        return 0;
    }
    // Where its own keys have put its gunner it knows now, not late.
    return Fight(seen, *match.GetPlayer(player).GetRect());
}

void ComputerPlayer::Look(const Match& match) {
    Sight& sight = ring[steps % RING_SIZE];
    const Player& opponent = match.GetPlayer(1 - player);
    sight.step = steps;
    sight.roundOver = match.IsRoundOver();
    sight.opponent = *opponent.GetRect();
    sight.bulletCount = 0;
    for (const Bullet& bullet : opponent.GetBullets()) {
        if (sight.bulletCount == MAX_SEEN_BULLETS) {
            break;
        }
        sight.bullets[sight.bulletCount++] = *bullet.GetRect();
    }
}

// What it saw its reaction time ago; at the start of a match, the first
// thing it saw.
const ComputerPlayer::Sight& ComputerPlayer::Seen() const {
    const Uint32 reaction = static_cast<Uint32>(
        skill.reactionSteps < MAX_REACTION_STEPS ? skill.reactionSteps : MAX_REACTION_STEPS);
    const Uint32 step = steps >= reaction ? steps - reaction : 0;
    return ring[step % RING_SIZE];
}

Uint16 ComputerPlayer::Fight(const Sight& seen, const SDL_Rect& own) {
    const int lowest = Layout::SCORE_BAR_Y - own.h;
    // The row at which its bullet (from its middle) meets the opponent's
    // middle, and the one it believes that to be.
    const int aimed = seen.opponent.y + seen.opponent.h / 2 - own.h / 2 - BULLET_SIZE / 2;
    const int believed = Clamp(aimed + aimOffset, 0, lowest);

    // Out of the way of the bullets it noticed first; then to a row it can
    // hit from, if it can get there unhurt; else it waits.
    int targetRow = own.y;
    if (!PathIsClear(seen, own, own.y)) {
        targetRow = EscapeRow(seen, own);
    } else {
        const int shootingRow = ShootingRow(seen, own, believed);
        if (shootingRow >= 0 && PathIsClear(seen, own, shootingRow)) {
            targetRow = shootingRow;
        }
    }

    Uint16 keys = 0;
    if (targetRow < own.y - ROW_SLACK) {
        keys |= 1u << StepInput::UP;
    } else if (targetRow > own.y + ROW_SLACK) {
        keys |= 1u << StepInput::DOWN;
    }
    const int middle = framework->GetScreenW() / 2;
    const int targetX =
        player == 1 ? middle + skill.middleDistance : middle - skill.middleDistance - own.w;
    if (targetX < own.x - ROW_SLACK) {
        keys |= 1u << StepInput::LEFT;
    } else if (targetX > own.x + ROW_SLACK) {
        keys |= 1u << StepInput::RIGHT;
    }

    // It fires whenever it believes its shot would hit, on the move or
    // dodging.
    const bool ready = stepsSinceShot >= SHOT_STEPS + fireWait;
    if (ready && std::abs(own.y - believed) <= HIT_REACH + ROW_SLACK &&
        !LaneTaken(seen, own, own.y)) {
        keys |= 1u << StepInput::FIRE;
        stepsSinceShot = 0;
        fireWait = Below(skill.fireDelaySteps + 1);
        aimOffset = Below(2 * skill.aimError + 1) - skill.aimError;
    }
    return keys;
}

// A shot still hits from rows a little above or below the one that meets
// the middle. It takes the nearest to the row it believes in from which its
// shot would not meet a bullet coming down the same lane, and out of the
// opponent's line of fire if it can; -1 when every lane is taken.
int ComputerPlayer::ShootingRow(const Sight& seen, const SDL_Rect& own, int believed) const {
    const int lowest = Layout::SCORE_BAR_Y - own.h;
    const int gunLane = seen.opponent.y + seen.opponent.h / 2;
    int exposed = -1;
    for (int shift = 0; shift <= HIT_REACH; shift += LANE_STEP) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            const int row = Clamp(believed + sign * shift, 0, lowest);
            if (LaneTaken(seen, own, row)) {
                continue;
            }
            if (!Overlaps(row - skill.dodgeClearance, own.h + 2 * skill.dodgeClearance, gunLane,
                          BULLET_SIZE)) {
                return row;
            }
            exposed = exposed < 0 ? row : exposed;
        }
    }
    return exposed;
}

// The nearest row it can reach, up or down, without meeting a bullet it
// noticed; where it stands when there is none.
int ComputerPlayer::EscapeRow(const Sight& seen, const SDL_Rect& own) {
    const int lowest = Layout::SCORE_BAR_Y - own.h;
    for (int shift = MOVE_SPEED; shift <= lowest; shift += MOVE_SPEED) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int row = own.y + sign * shift;
            if (row >= 0 && row <= lowest && PathIsClear(seen, own, row)) {
                return row;
            }
        }
    }
    return own.y;
}

// Whether its gunner, going straight from where it is to row at its pace
// and staying there, keeps the room it likes to leave from every bullet
// it noticed, while each passes it (as far as it knows when each arrives).
bool ComputerPlayer::PathIsClear(const Sight& seen, const SDL_Rect& own, int row) {
    const int clearance = skill.dodgeClearance;
    const int passing = (own.w + BULLET_SIZE) / BULLET_SPEED + 1;
    for (int i = 0; i < seen.bulletCount; ++i) {
        const SDL_Rect& bullet = seen.bullets[i];
        const int arrives = StepsAway(own, bullet);
        if (arrives > skill.dodgeLeadSteps) {
            continue;
        }
        const int from = Travel(own.y, row, arrives);
        const int to = Travel(own.y, row, arrives + passing);
        const int top = (from < to ? from : to) - clearance;
        const int height = std::abs(to - from) + own.h + 2 * clearance;
        if (Overlaps(top, height, bullet.y, bullet.h) && WillDodge(seen, bullet)) {
            return false;
        }
    }
    return true;
}

// Where a gunner going from row start to row goal stands after steps steps.
int ComputerPlayer::Travel(int start, int goal, int steps) {
    const int reach = MOVE_SPEED * steps;
    if (goal > start) {
        return goal - start < reach ? goal : start + reach;
    }
    return start - goal < reach ? goal : start - reach;
}

// Steps until the bullet reaches its gunner's front: 0 while it passes,
// a large number once it has passed.
int ComputerPlayer::StepsAway(const SDL_Rect& own, const SDL_Rect& bullet) const {
    const bool fromLeft = player == 1;
    const bool passed = fromLeft ? bullet.x >= own.x + own.w : bullet.x + bullet.w <= own.x;
    if (passed) {
        return PASSED;
    }
    const int gap = fromLeft ? own.x - (bullet.x + bullet.w) : bullet.x - (own.x + own.w);
    return gap > 0 ? gap / BULLET_SPEED : 0;
}

// A shot into a bullet coming down the same lane would only meet it.
bool ComputerPlayer::LaneTaken(const Sight& seen, const SDL_Rect& own, int row) const {
    const bool fromLeft = player == 1;
    const int lane = row + own.h / 2;
    for (int i = 0; i < seen.bulletCount; ++i) {
        const SDL_Rect& bullet = seen.bullets[i];
        const bool passed = fromLeft ? bullet.x >= own.x : bullet.x + bullet.w <= own.x + own.w;
        if (!passed && Overlaps(lane, BULLET_SIZE, bullet.y, bullet.h)) {
            return true;
        }
    }
    return false;
}

// Each bullet is noticed, or not, once: it keeps its row, and where it would
// have been at step 0 at its pace stays the same all its flight.
bool ComputerPlayer::WillDodge(const Sight& seen, const SDL_Rect& bullet) {
    // Unsigned, so that it wraps in a very long match as the step count does.
    const Uint32 travelled = static_cast<Uint32>(BULLET_SPEED) * seen.step;
    const Uint32 x = static_cast<Uint32>(bullet.x);
    const Uint32 origin = player == 1 ? x - travelled : x + travelled;
    for (const Noticed& known : noticed) {
        const Uint32 apart = known.origin - origin;
        const Uint32 speed = static_cast<Uint32>(BULLET_SPEED);
        if (known.y == bullet.y && (apart <= speed || 0u - apart <= speed)) {
            return known.dodge;
        }
    }
    Noticed& fresh = noticed[nextNoticed];
    nextNoticed = (nextNoticed + 1) % MAX_SEEN_BULLETS;
    fresh.y = bullet.y;
    fresh.origin = origin;
    fresh.dodge = Below(100) < skill.dodgePercent;
    return fresh.dodge;
}
