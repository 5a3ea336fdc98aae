#include "Match.h"

#include "Layout.h"
#include "StateHash.h"

Match::Match(const Looks& looks, int fieldWidth) : roundOver(false) {
    for (int i = 0; i < 2; ++i) {
        // Copied: the player keeps its own array of the four.
        SDL_Surface* hurt[4] = {looks.hurtImages[i][0], looks.hurtImages[i][1],
                                looks.hurtImages[i][2], looks.hurtImages[i][3]};
        players[i].reset(new Player(hurt, looks.bullet, looks.shooting, looks.explosion,
                                    i == 0 ? Player::RIGHT : Player::LEFT));
    }
    players[0]->SetPos(Layout::START_MARGIN, Layout::START_MARGIN);
    players[1]->SetPos(fieldWidth - looks.hurtImages[1][0]->w - Layout::START_MARGIN,
                       Layout::START_MARGIN);
}

void Match::Step(const StepInput& input, const StepInput& previous) {
    if (!roundOver) {
        players[0]->Input(input.ForPlayer(0, previous));
        players[1]->Input(input.ForPlayer(1, previous));
    } else if (input.IsEnterPressed(previous)) {
        RestartRound();
    }
    if (roundOver) {
        return;
    }
    // Both players are always handled: the round ends at the check of the
    // player whose own bullets were just handled, so a hit on player 1 by
    // player 2 gives one more frame of play, and both may end up dead.
    for (int i = 0; i < 2; ++i) {
        Player& shooter = *players[i];
        Player& target = *players[1 - i];
        shooter.UpdateBullets();
        if (shooter.BulletCollWithPlayer(&target)) {
            target.Hit();
        }
        if (shooter.IsDead()) {
            roundOver = true;
        }
    }
}

void Match::RestartRound() {
    players[0]->Reset();
    players[1]->Reset();
    roundOver = false;
}

bool Match::IsRoundOver() const {
    return roundOver;
}

int Match::GetWinner() const {
    return players[0]->IsDead() ? 1 : 0;
}

Player& Match::GetPlayer(int index) {
    return *players[index];
}

const Player& Match::GetPlayer(int index) const {
    return *players[index];
}

Uint64 Match::GetStateHash() const {
    StateHash hash;
    hash.AddBool(roundOver);
    players[0]->AddToHash(hash);
    players[1]->AddToHash(hash);
    return hash.Get();
}

void Match::Save(Snapshot* snapshot) const {
    snapshot->roundOver = roundOver;
    players[0]->Save(&snapshot->players[0]);
    players[1]->Save(&snapshot->players[1]);
}

void Match::Restore(const Snapshot& snapshot) {
    roundOver = snapshot.roundOver;
    players[0]->Restore(snapshot.players[0]);
    players[1]->Restore(snapshot.players[1]);
}
