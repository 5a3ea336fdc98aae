// Lantern's one screen: a night meadow where the arrow keys carry a lantern,
// a moth flutters, Space rings a chime, F1 saves a screenshot and Escape
// ends the game.
//
// Its media come from meadowFilenames.txt, loaded in Init and freed in Quit.
// The sprites borrow their pictures from that list, so they are made after
// it is loaded and deleted before it is released.
#pragma once

#include "AnimatedSprite.h"
#include "Sprite.h"
#include "State.h"

class Meadow : public State {
public:
    // stepLimit: the screen ends by itself after that many steps; 0 never.
    explicit Meadow(Uint32 stepLimit);
    ~Meadow() override;

    void Init() override;
    void Quit() override;
    void Input() override;
    void Update() override;
    void Draw() override;

private:
    void DeleteSprites();

    Uint32 stepLimit;
    Sprite* lantern;
    AnimatedSprite* moth;
};
