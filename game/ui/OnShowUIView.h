#pragma once
// The show screen: plays the routine move by move whenever the dancer is back in her idle dance, marks each
// move's slot as it starts, runs the four coin fountains of the money mini-game, and offers a skip.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/resources/Template.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/Image.h"

#include <memory>
#include <string>
#include <vector>

class CreatePoleDanceUIDanceRootView;
class Localization_View_Text;
class NormalButton;

class OnShowUIView : public engine::Component {
public:
    // This screen's own routine slots, in slot order (set in the scene).
    std::vector<engine::Ref<CreatePoleDanceUIDanceRootView>> DanceRootList;
    // Moves started so far in this show: the index of the next slot and of the next routine entry.
    int CurAddDanceRootCount = 0;
    // Hints shown during the lead-in only.
    engine::Ref<engine::Image> upTip;
    engine::Ref<engine::Image> downTip;
    engine::Ref<engine::Image> rotateTip;
    // Where each direction's coins appear, and the collection point they fly to.
    engine::Ref<engine::Node> UpRoot;
    engine::Ref<engine::Node> DownRoot;
    engine::Ref<engine::Node> LeftRoot;
    engine::Ref<engine::Node> RightRoot;
    engine::Ref<engine::Node> EndRoot;
    // Whether each direction's coin spawner is on.
    bool isUpEffect = false;
    bool isDownEffect = false;
    bool isLeftEffect = false;
    bool isRightEffect = false;
    engine::Ref<NormalButton> SkipButton;
    // The finale's cues: an arrow per direction of the money mini-game, shown while that direction pays, and one
    // plate whose line says which way to drag ("finale_cue_up", "_down", "_left", "_right") (set in the scene).
    engine::Ref<engine::Node> UpCue;
    engine::Ref<engine::Node> DownCue;
    engine::Ref<engine::Node> LeftCue;
    engine::Ref<engine::Node> RightCue;
    engine::Ref<engine::Node> CuePlate;
    engine::Ref<Localization_View_Text> CueText;
    // The sound of a coin landing (set in the scene), at most once every coinSoundGap seconds: four fountains
    // land forty coins a second, and a sound for each would be noise.
    std::string coinSound;
    float coinSoundGap = 0.25f;

    void ShowOnShowUI();
    void StartPlay();
    void InitTip();
    void HideTip();
    void InitDanceRoot();
    void InitButton();
    void ShowSkipBtn();
    void HideSkipBtn();
    void SkipBtnClick();
    void AddDance(int pDanceNum);
    void CheckEndDance();
    // Shows the cue of the mini-game's current direction and hides the others.
    void UpdateFinaleCue();

    void ShowUpEffect();
    void StopUpEffect();
    void ShowDownEffect();
    void StopDownEffect();
    void ShowLeftEffect();
    void StopLeftEffect();
    void ShowRightEffect();
    void StopRightEffect();

    engine::Sequence ShowUpFlyEffect();
    engine::Sequence ShowDownFlyEffect();
    engine::Sequence ShowLeftFlyEffect();
    engine::Sequence ShowRightFlyEffect();

    // Money each landed coin pays, and the seconds a coin of each direction flies.
    static constexpr int kCoinValue = 10;
    static constexpr float kUpFlightTime = 0.5f;
    static constexpr float kOtherFlightTime = 1.0f;

    // Read by tests and the autoplay bot.
    [[nodiscard]] bool IsPlaying() const { return isStartPlay; }
    [[nodiscard]] int CoinsInFlight() const { return m_coinsInFlight; }
    // Coins that have landed and paid since the screen was made.
    [[nodiscard]] int CoinsLanded() const { return m_coinsLanded; }

    void OnUpdate() override;

private:
    enum class Direction { Up, Down, Left, Right };
    // A view of one direction's own fields of this screen (its switch, spawn root, flight time and spawner),
    // looked up by direction each time and never kept, so copies of the screen stay self-contained. Writing
    // through it writes the screen's fields.
    struct FountainFields {
        bool& flag;
        engine::Ref<engine::Node>& root;
        float flightTime;
        engine::SequenceHandle& spawner;
    };

    FountainFields FieldsOf(Direction direction);
    void TurnOn(Direction direction);
    void TurnOff(Direction direction);
    engine::Sequence FlyEffect(Direction direction);
    void SpawnCoin(Direction direction);
    void SetTipScale(const glm::vec3& scale);
    void PlayLandingSound();

    bool isReadyForStart = false;
    bool isStartPlay = false;
    int MaxDanceRootCount = 4;
    bool OnPlay = false;

    // What a coin of one direction is made with while its spawn root stands still in the world and the collection
    // point too: its local turn and scale under the root (the template's world pose kept) and the end of its
    // flight in the root's space. Worked out again whenever either has moved.
    struct CoinPlacement {
        glm::mat4 rootToWorld{0.0f};
        glm::vec3 endWorld{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        glm::vec3 target{0.0f};
        bool known = false;
    };

    engine::SequenceHandle m_spawners[4];
    CoinPlacement m_coinPlacements[4];
    std::shared_ptr<const engine::Template> m_money;
    int m_coinsInFlight = 0;
    int m_coinsLanded = 0;
    float m_lastCoinSound = -1.0e9f;
};
