#include "Player.h"

#include "Framework.h"
#include "Layout.h"

namespace {

const int MOVE_STEP = 4;
const int BULLET_STEP = 6;
const int BULLET_WIDTH = 15;
// A shot needs strictly more than this since the last one (or the start of
// the round), in step time: 13 steps of 40 ms.
const Uint32 SHOT_INTERVAL = 500;
// Players stay above the score bar whatever the screen.
const int BOTTOM_LIMIT = Layout::SCORE_BAR_Y;
const int HIT_POINTS = 100;
const int DEAD_HITS = 3;

}  // namespace

Player::Player(SDL_Surface** hurtImages, SDL_Surface* bulletImage, Mix_Chunk* shootingSound,
               Mix_Chunk* explosionSound, Player::Direction direction)
    : Sprite(hurtImages[0], 0, 0),
      hurtImages{hurtImages[0], hurtImages[1], hurtImages[2], hurtImages[3]},
      bulletImage(bulletImage),
      hits(0),
      direction(direction),
      lastShotTime(framework->GetStepTicks()),
      shootingSound(shootingSound),
      explosionSound(explosionSound),
      dead(false),
      score(0) {}

Player::~Player() {
    bullets.clear();
}

void Player::Input(const PlayerInput& input) {
    if (input.left) {
        Move(-MOVE_STEP, 0, true);
    }
    if (input.right) {
        Move(MOVE_STEP, 0, true);
    }
    // Each player keeps to its own half, checked every frame.
    const int half = framework->GetScreenW() / 2;
    if (direction == LEFT) {
        if (rect.x < half) {
            rect.x = static_cast<Sint16>(half);
        }
    } else if (rect.x + static_cast<int>(rect.w) > half) {
        rect.x = static_cast<Sint16>(half - static_cast<int>(rect.w));
    }
    if (input.up) {
        Move(0, -MOVE_STEP, true);
    }
    if (input.down) {
        Move(0, MOVE_STEP, true);
    }
    if (rect.y + static_cast<int>(rect.h) > BOTTOM_LIMIT) {
        rect.y = static_cast<Sint16>(BOTTOM_LIMIT - static_cast<int>(rect.h));
    }
    if (input.fire) {
        Shoot();
    }
}

// Spent bullets go first, so a bullet that reached the far edge in the last
// update is still drawn once, partly off the screen, before it explodes.
void Player::UpdateBullets() {
    CleanExpiredBullets();
    const int screenW = framework->GetScreenW();
    for (Bullet& bullet : bullets) {
        SDL_Rect* r = bullet.GetRect();
        if (direction == LEFT) {
            bullet.Move(-BULLET_STEP, 0, false);
            if (r->x <= 0) {
                bullet.SetExpired(true);
            }
        } else {
            bullet.Move(BULLET_STEP, 0, false);
            if (r->x + static_cast<int>(r->w) >= screenW) {
                bullet.SetExpired(true);
            }
        }
        bullet.IncCurFrame();
    }
}

// A bullet over both the opponent and one of his bullets is spent on the
// opponent; at most one hit is scored per call.
bool Player::BulletCollWithPlayer(Player* opponent) {
    for (Bullet& bullet : bullets) {
        if (bullet.CollWithOther(opponent) && !bullet.IsExpired()) {
            bullet.SetExpired(true);
            score += HIT_POINTS;
            return true;
        }
        if (opponent->BulletCollWithBullet(&bullet)) {
            bullet.SetExpired(true);
        }
    }
    return false;
}

// Cancels the oldest live bullet over the given one; the caller marks its own.
bool Player::BulletCollWithBullet(Bullet* bullet) {
    for (Bullet& own : bullets) {
        if (own.CollWithOther(bullet) && !own.IsExpired()) {
            own.SetExpired(true);
            return true;
        }
    }
    return false;
}

void Player::Hit() {
    ++hits;
    if (hits < DEAD_HITS) {
        image = hurtImages[hits];
    } else {
        image = hurtImages[DEAD_HITS];
        dead = true;
    }
}

bool Player::IsDead() const {
    return dead;
}

int Player::GetScore() const {
    return score;
}

int Player::GetHits() const {
    return hits;
}

Player::Direction Player::GetDirection() const {
    return direction;
}

const std::list<Bullet>& Player::GetBullets() const {
    return bullets;
}

void Player::Reset() {
    bullets.clear();
    hits = 0;
    image = hurtImages[0];
    dead = false;
    lastShotTime = framework->GetStepTicks();
}

// Bullets are drawn from copies: a blit writes its clipped rectangle back,
// and a bullet partly off the screen would otherwise move and grow with each
// redraw. The match must not depend on how often a frame was drawn, so that a
// replay, or a step played again without drawing, finds it as the live game
// left it. (The player itself always lies wholly on the screen.)
void Player::Draw() {
    Sprite::Draw();
    for (const Bullet& bullet : bullets) {
        Bullet shown(bullet);
        shown.Draw();
    }
}

void Player::Shoot() {
    // Kept between calls; it means nothing outside one call.
    static int bx = 0;
    if (framework->GetStepTicks() - lastShotTime <= SHOT_INTERVAL) {
        return;
    }
    bx = direction == LEFT ? rect.x - BULLET_WIDTH : rect.x + static_cast<int>(rect.w);
    const int by = rect.y + static_cast<int>(rect.h) / 2;
    bullets.push_back(Bullet(bulletImage, bx, by));
    framework->PlaySoundA(shootingSound);
    lastShotTime = framework->GetStepTicks();
}

void Player::CleanExpiredBullets() {
    auto it = bullets.begin();
    while (it != bullets.end()) {
        if (it->IsExpired()) {
            it = bullets.erase(it);
            framework->PlaySoundA(explosionSound);
        } else {
            ++it;
        }
    }
}

void Player::AddToHash(StateHash& hash) const {
    hash.AddRect(rect);
    hash.AddInt(hits);
    hash.AddBool(dead);
    hash.AddInt(score);
    hash.Add(lastShotTime);
    hash.AddInt(static_cast<int>(bullets.size()));
    for (const Bullet& bullet : bullets) {
        bullet.AddToHash(hash);
    }
}

void Player::Save(Snapshot* snapshot) const {
    snapshot->rect = rect;
    snapshot->hits = hits;
    snapshot->dead = dead;
    snapshot->score = score;
    snapshot->lastShotTime = lastShotTime;
    snapshot->bullets = bullets;
}

void Player::Restore(const Snapshot& snapshot) {
    rect = snapshot.rect;
    hits = snapshot.hits;
    dead = snapshot.dead;
    score = snapshot.score;
    lastShotTime = snapshot.lastShotTime;
    bullets = snapshot.bullets;
    image = hurtImages[hits < DEAD_HITS ? hits : DEAD_HITS];
}
