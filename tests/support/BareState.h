// A screen that does nothing of its own, for the tests and the test programs
// that need a State: each overrides only the calls it drives. Owns nothing
// beyond what State owns.
#pragma once

#include "State.h"

namespace test {

class BareState : public State {
public:
    void Init() override;
    void Quit() override;
    void Input() override;
    void Update() override;
    void Draw() override;
};

}  // namespace test
