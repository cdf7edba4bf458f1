#pragma once
// The panel after a finished day: what the day unlocked, in three stages (moves, outfits, shoes). Each stage's
// icons pop in one after another; Continue moves on once they are all up; after the shoes the game flow goes on.
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/sequence/Sequence.h"
#include "engine/ui/Button.h"

#include <glm/glm.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

class LockPanel : public engine::Component {
public:
    LockPanel();

    engine::Ref<engine::Button> ContinueBtn;
    // The container of the stage's icons.
    engine::Ref<engine::Node> ItemIcon;
    // What the finished day unlocked, as the item unlock table names it ("Pose 3", "suit_001_01"...).
    std::optional<std::vector<std::string>> DanceList;
    std::optional<std::vector<std::string>> SuitList;
    std::optional<std::vector<std::string>> ShoesList;
    // A stage's icons are all up and the panel waits for Continue.
    bool Show = false;

    void Init();
    engine::Sequence ShowDanceItem();
    engine::Sequence ShowSuitItem();
    engine::Sequence ShowShoesItem();
    void ContinueBtnClick();

    // Where icon i (from 0) of a stage of `count` icons stands; (0, 0) beyond the table.
    [[nodiscard]] glm::vec3 IconPosition(int count, int i) const;
    [[nodiscard]] bool AcceptsContinue() const { return allowClickContinueBtn; }

private:
    enum class Stage { Dance, Suit, Shoes };
    engine::Sequence ShowStage(Stage stage);
    void ClearIcons();
    void AddIcon(const std::string& pName, int count, int i);

    int CurDay = 0;
    bool allowClickContinueBtn = false;
    std::map<int, std::vector<glm::vec3>> m_iconPos;
};
