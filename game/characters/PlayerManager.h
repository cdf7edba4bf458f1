#pragma once
// The dancer of the current level: creates her model, moves her between stations, fires her triggers, and turns
// the player's drags in the show into climbing the pole and either a change of dance speed or, during the money
// mini-game, a turn; in the mini-game it also checks every frame whether she is where the money wants her.
//
// The controller's own node carries the show's height (the show station hangs below it); the model hangs under
// whichever station node was set last.
#include "engine/anim/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class PlayerDress;

class PlayerManager : public engine::Component {
public:
    static PlayerManager* Instance;

    // Entry 0: where a new dancer is made; 1..7: the stations, numbered like the camera's (set in the scene).
    std::vector<engine::Ref<engine::Node>> RootList;
    // The animation controller on the root of the current dancer model.
    engine::Ref<engine::AnimationController> Ani;
    // Degrees of turn per pixel of horizontal drag, counted in pixels of the 750-wide reference screen so that a
    // drag across the screen turns her as far on every phone and at every frame rate (the scene sets the speed).
    float MoveSpeed = 0.1f;
    // True while the show takes drags (the show screen sets and clears it).
    bool allowMove = false;
    // Height range of the controller's node in the show.
    float MoveYMax = 0.5f;
    float MoveYMin = -0.15f;
    // Scales the vertical drag.
    int HorizontalMoveSpeed = 10;
    // Height range during the money mini-game.
    float MiniGameMoveYMax = 0.7f;
    float MiniGameMoveYMin = -0.7f;

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

    // Makes this level's dancer under root 0, dressed in her defaults.
    void InitPlayer();
    // Destroys the whole dancer model.
    void DeletePlayer();
    // Puts the dancer at station pRoot's origin and orientation at once.
    void SetPlayerRoot(int pRoot);
    // Speed back to 1, then the trigger.
    void PlayAni(const std::string& pAniName);
    void ResetSpeed();
    // The dancer is back in "dance_idle" (the next move may start).
    [[nodiscard]] bool CheckAniIsIdle() const;
    // Turns the dancer by MoveSpeed x -value degrees; value is a horizontal drag in screen pixels.
    void PlayerRotate(int value);
    // The turn, in degrees about her vertical axis, that a horizontal drag of `pixels` screen pixels asks for.
    [[nodiscard]] float TurnFor(float pixels) const;
    // Glides the dancer model (not the controller) back to facing front over `time` seconds.
    void TurnBackToFront(float time);
    // Glides the controller's node back to height 0 and no rotation over `time` seconds (0: at once).
    void OnShowEndReset(float time = 1);
    // Dress or shoes from an item; "pose" when it changed.
    void ChangeDress(const std::string& dressName);
    void ChangeShoes(const std::string& shoesName);

    // The outfit component of the current dancer, or nullptr.
    [[nodiscard]] PlayerDress* Dress() const;
    // The node of the current dancer model, or nullptr.
    [[nodiscard]] engine::Node* PlayerNode() const;

    // The dancer's turn round the pole in the money mini-game, as an angle from -180 to 180 (0 facing front,
    // negative after a drag to the right). The mini-game keeps it between these two: from about half way round to
    // the right, where the left fountain pays, to a little left of the front, where the right one does. Each end
    // stays a degree inside: half way round would wrap to the other end, and 30 reads back as 30.00001.
    static constexpr float kMiniGameTurnMin = -179.0f;
    static constexpr float kMiniGameTurnMax = 29.0f;
    [[nodiscard]] float MiniGameTurn() const;

private:
    void CheckMoneyMove();
    void MiniGameRotate(float degrees);

    engine::Ref<PlayerDress> playerDress;
    glm::vec3 PressPos{0.0f};
};
