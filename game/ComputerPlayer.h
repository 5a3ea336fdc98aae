// The computer at one side of a match: each step it decides its gunner's
// five keys from what a player sees on the screen (both gunners, the bullets
// in flight, whether the round is over) and nothing else. It sees the field
// late, by its reaction time, from a small ring of what it saw before; it
// lines up with an error, notices only some of the bullets coming at it,
// and now and then hesitates. Its chances come from a generator of its own,
// seeded by whoever makes it, so the same match start and the same human
// input give the same moves.
//
// It only reads the match it is given; it owns nothing else.
#pragma once

#include <SDL.h>

#include <string>

#include "Match.h"

class ComputerPlayer {
public:
    enum Level { EASY = 0, NORMAL = 1, HARD = 2 };
    static constexpr int LEVELS = 3;

    // A level is a human player's limits, in steps (40 ms) and pixels.
    struct Skill {
        // As on the command line: "easy", "normal", "hard".
        const char* name;
        // It acts on the field as it was this many steps ago.
        int reactionSteps;
        // The row it lines up on is off by up to this many pixels, drawn
        // anew after each shot.
        int aimError;
        // The chance, in percent, that it notices a bullet coming at it and
        // steps out of its way.
        int dodgePercent;
        // It starts to step aside when a bullet it saw was this many steps
        // from reaching it, and leaves this many pixels between them.
        int dodgeLeadSteps;
        int dodgeClearance;
        // The chance per step, in thousandths, that it stops and does
        // nothing for up to hesitateSteps steps.
        int hesitatePerMille;
        int hesitateSteps;
        // After the shot interval it waits up to this many steps more
        // before it fires again.
        int fireDelaySteps;
        // How far from the middle of the field it likes to stand, in pixels.
        int middleDistance;
    };

    // The longest reaction any level may have: the size of the ring.
    static constexpr int MAX_REACTION_STEPS = 16;

    static const Skill& GetSkill(Level level);
    // "easy", "normal" or "hard"; false for anything else.
    static bool ParseLevel(const std::string& name, Level* level);
    // Who plays player 2 when the computer does, as the replay header and
    // the log name it: "computer-hard".
    static std::string GetPlayerName(Level level);
    // The seed a level's computer starts from in a match against a human: a
    // fixed one, so that a recorded match plays the same when replayed.
    static Uint32 GetMatchSeed(Level level);

    // player: 0 or 1, the gunner it plays. seed: any value.
    ComputerPlayer(int player, Level level, Uint32 seed);

    // Its gunner's keys for the next step (bits 0 to 4 in the order of
    // StepInput::Key; never any other), from match as it stands before that
    // step. Call it once a step, every step, so that its sight and its own
    // shot timing keep pace with the match.
    Uint16 Decide(const Match& match);

    int GetPlayer() const { return player; }
    Level GetLevel() const { return level; }

private:
    // Bullets remembered per sight; a round holds at most 10 a player.
    static constexpr int MAX_SEEN_BULLETS = 16;
    static constexpr int RING_SIZE = MAX_REACTION_STEPS + 1;
    // StepsAway of a bullet that has passed.
    static constexpr int PASSED = 1 << 20;

    // What was on the screen in one step.
    struct Sight {
        Uint32 step;
        bool roundOver;
        SDL_Rect opponent;
        int bulletCount;
        // The opponent's bullets, flying at this computer's gunner.
        SDL_Rect bullets[MAX_SEEN_BULLETS];
    };
    // A bullet it has made up its mind about: the row it flies in and where
    // it would have been at step 0 tell it from the others.
    struct Noticed {
        int y;
        Uint32 origin;
        bool dodge;
    };

    void Look(const Match& match);
    const Sight& Seen() const;
    Uint16 Fight(const Sight& seen, const SDL_Rect& own);
    int ShootingRow(const Sight& seen, const SDL_Rect& own, int believed) const;
    int EscapeRow(const Sight& seen, const SDL_Rect& own);
    bool PathIsClear(const Sight& seen, const SDL_Rect& own, int row);
    static int Travel(int start, int goal, int steps);
    int StepsAway(const SDL_Rect& own, const SDL_Rect& bullet) const;
    bool LaneTaken(const Sight& seen, const SDL_Rect& own, int row) const;
    bool WillDodge(const Sight& seen, const SDL_Rect& bullet);
    int Below(int n);

    int player;
    Level level;
    Skill skill;
    Uint32 random;
    Sight ring[RING_SIZE];
    Uint32 steps;
    Noticed noticed[MAX_SEEN_BULLETS];
    int nextNoticed;
    int stepsSinceShot;
    int fireWait;
    int aimOffset;
    int hesitating;
};
