// PLACEHOLDER: game screen, to be replaced by the real implementation.
#include "Game.h"

Game::Game() : players{nullptr, nullptr}, roundOver(false) {}
void Game::Init() {}
void Game::Quit() {}
void Game::Input() {}
void Game::Update() {}
void Game::Draw() {}
void Game::RestartRound() {}
