/*
 * Empty bodies make these calls do nothing until a subclass overrides them.
 */
#include "BareState.h"

namespace test {

void BareState::Init() {}

void BareState::Quit() {}

void BareState::Input() {}

void BareState::Update() {}

void BareState::Draw() {}

}  // namespace test
