#include "ComputerPlayer.h"

#include <cstdlib>

#include "Framework.h"
#include "Layout.h"

namespace {

// The rules as a player learns them by playing (Player.cpp): gunners move 4
// pixels a step, bullets 6, and a shot needs 13 steps since the last one.
const int BULLET_SPEED = 6;
const int BULLET_SIZE = 15;
const int SHOT_STEPS = 13;
// Near enough to the row it wants: a step of 4 pixels would overshoot.
const int ROW_SLACK = 2;
// Lined up well enough to fire: this near the row it believes meets the
// opponent's middle.
const int FIRE_REACH = 16;
// How far from the row that meets the opponent's middle a shot still hits
// him well (his half height less a bullet's), and the steps it tries them in.
const int HIT_REACH = 24;
const int LANE_STEP = 8;

const ComputerPlayer::Skill SKILLS[ComputerPlayer::LEVELS] = {
    // name, reaction, aim error, dodge %, lead, clearance, hesitate, steps,
    // fire delay, distance from the middle
    {"easy", 12, 56, 35, 24, 2, 40, 20, 20, 300},
    {"normal", 8, 32, 65, 32, 8, 20, 12, 10, 220},
    {"hard", 5, 16, 80, 40, 12, 8, 6, 3, 120},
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
    // Its own gunner it knows where its own keys have put it, now.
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
    const int shootingRow = FreeRow(seen, own, believed);
    const int dodgeRow = DodgeRow(seen, own);

    Uint16 keys = 0;
    const int targetRow = dodgeRow >= 0 ? dodgeRow : (shootingRow >= 0 ? shootingRow : believed);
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

    // It fires whenever it is lined up, on the move or dodging.
    const bool ready = stepsSinceShot >= SHOT_STEPS + fireWait;
    if (ready && std::abs(own.y - believed) <= FIRE_REACH && !LaneTaken(seen, own, own.y)) {
        keys |= 1u << StepInput::FIRE;
        stepsSinceShot = 0;
        fireWait = Below(skill.fireDelaySteps + 1);
        aimOffset = Below(2 * skill.aimError + 1) - skill.aimError;
    }
    return keys;
}

// A shot still hits from rows a little above or below the one that meets
// the middle; it takes the nearest to the row it believes in whose lane no
// bullet comes down, or -1 when every one is taken.
int ComputerPlayer::FreeRow(const Sight& seen, const SDL_Rect& own, int believed) const {
    const int lowest = Layout::SCORE_BAR_Y - own.h;
    for (int shift = 0; shift <= HIT_REACH; shift += LANE_STEP) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            const int row = Clamp(believed + sign * shift, 0, lowest);
            if (!LaneTaken(seen, own, row)) {
                return row;
            }
        }
    }
    return -1;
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

int ComputerPlayer::DodgeRow(const Sight& seen, const SDL_Rect& own) {
    const bool fromLeft = player == 1;
    const int lowest = Layout::SCORE_BAR_Y - own.h;
    const int clearance = skill.dodgeClearance;
    int urgent = -1;
    int urgentSteps = 0;
    for (int i = 0; i < seen.bulletCount; ++i) {
        const SDL_Rect& bullet = seen.bullets[i];
        const int gap = fromLeft ? own.x - (bullet.x + bullet.w) : bullet.x - (own.x + own.w);
        const bool passed = fromLeft ? bullet.x >= own.x + own.w : bullet.x + bullet.w <= own.x;
        const int stepsAway = gap > 0 ? gap / BULLET_SPEED : 0;
        if (passed || stepsAway > skill.dodgeLeadSteps ||
            !Overlaps(own.y - clearance, own.h + 2 * clearance, bullet.y, bullet.h) ||
            !WillDodge(seen, bullet)) {
            continue;
        }
        if (urgent < 0 || stepsAway < urgentSteps) {
            urgent = i;
            urgentSteps = stepsAway;
        }
    }
    if (urgent < 0) {
        return -1;
    }
    const SDL_Rect& bullet = seen.bullets[urgent];
    const int above = bullet.y - own.h - clearance;
    const int below = bullet.y + bullet.h + clearance;
    const bool aboveFits = above >= 0;
    const bool belowFits = below <= lowest;
    if (aboveFits && belowFits) {
        return own.y - above <= below - own.y ? above : below;
    }
    return aboveFits ? above : (belowFits ? below : -1);
}

// Each bullet is noticed, or not, once: it keeps its row, and where it would
// have been at step 0 at its pace stays the same all its flight.
bool ComputerPlayer::WillDodge(const Sight& seen, const SDL_Rect& bullet) {
    const int travelled = BULLET_SPEED * static_cast<int>(seen.step);
    const int origin = player == 1 ? bullet.x - travelled : bullet.x + travelled;
    for (const Noticed& known : noticed) {
        if (known.y == bullet.y && std::abs(known.origin - origin) <= BULLET_SPEED) {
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
