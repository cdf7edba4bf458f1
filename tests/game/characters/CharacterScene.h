/*
 * Gives character tests a running engine with a PlayerManager, the game tables loaded and progress
 * set to day 1, level 1. SetUp fills the manager's RootList in index order, and tests then reach
 * the stations through that list. Input comes from the scripted backend, and time moves only
 * through Frame.
 */
#pragma once
// A small stage for the dancer: PlayerManager on its own node with root 0 and seven stations (the show station
// hangs below the controller's node, as in the game scene), scripted input, and the fixture dancers.
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/GameComponents.h"
#include "game/characters/PlayerDress.h"
#include "game/characters/PlayerManager.h"
#include "game/flow/GameData.h"
#include "game/tables/GLDManager.h"
#include "tests/game/characters/DancerFixture.h"

#include <gtest/gtest.h>

#include <memory>

class CharacterScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterGameComponents();
        GLDManager::GetInstance().InitGLD();
        GameData::GetInstance().Day = 1;
        GameData::GetInstance().Level = 1;

        engine::SceneObject& controller = engine.CreateObject("PlayerManager");
        controller.GetNode().SetPosition({0.0f, 0.0f, 4.0f});
        player = &controller.AddComponent<PlayerManager>();
        for (int i = 0; i < 8; ++i) {
            // Station 5 moves with the controller: at local (5, 0, 0) under (0, 0, 4) it stands at
            // world (5, 0, 4). The others stand at (i, 0, -i). Each is turned by 30 degrees times
            // its index, so no two share a place or a heading.
            engine::Node* parent = i == 5 ? &controller.GetNode() : nullptr;
            engine::SceneObject& station = engine.CreateObject("Root" + std::to_string(i), parent);
            station.GetNode().SetLocalPosition({float(i), 0.0f, i == 5 ? 0.0f : -float(i)});
            station.GetNode().SetLocalEulerAngles({0.0f, 30.0f * i, 0.0f});
            player->RootList.emplace_back(&station.GetNode());
        }
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.Step(kFrame);
    }
    engine::Node& Station(int i) { return *player->RootList[i]; }
    engine::Node& Controller() { return player->GetNode(); }

    dancer_fixture::Assets assets;
    engine::Engine engine;
    // The input system owns the backend, so this reference is valid only while the engine lives
    // and must be declared after it.
    engine::ScriptedInputBackend& script =
        engine.GetSubsystem<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInputBackend>());
    // Null until SetUp has run, so a derived fixture with its own SetUp has to call this one
    // first.
    PlayerManager* player = nullptr;
};
