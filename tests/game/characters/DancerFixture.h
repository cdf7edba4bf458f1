#pragma once
// A throwaway assets root for the character and flow tests: the shipped design tables, four small dancers
// (the shipped prefabs "player1".."player4" on small models: a two-bone skeleton under "Bip001" and a skinned
// body), a controller with the whole trigger vocabulary whose moves last one second and return to
// "dance_idle", and outfit and shoes items as skinned meshes on the same bone names.
#include "engine/resources/Resources.h"
#include "tests/engine/media/GltfFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dancer_fixture {

// The triggers every dancer's controller knows.
inline std::vector<std::string> Vocabulary() {
    std::vector<std::string> triggers = {"up",      "down",      "idle", "pose", "danceIdle",
                                         "MoneyUp", "MoneyDown", "Kiss", "out"};
    for (int move = 1; move <= 12; ++move) {
        triggers.push_back(std::to_string(move));
        triggers.push_back("Teacher" + std::to_string(move));
    }
    return triggers;
}

inline std::string ControllerJson() {
    nlohmann::json doc;
    doc["model"] = "anim/clips";
    doc["triggers"] = Vocabulary();
    doc["defaultState"] = "dance_idle";
    doc["states"] = nlohmann::json::array({{{"name", "dance_idle"}, {"clip", "idle"}, {"loop", true}}});
    doc["transitions"] = nlohmann::json::array();
    for (const std::string& trigger : Vocabulary()) {
        doc["states"].push_back({{"name", "play " + trigger}, {"clip", "move"}, {"next", "dance_idle"}});
        doc["transitions"].push_back({{"trigger", trigger}, {"to", "play " + trigger}});
    }
    return doc.dump(1);
}

// A shipped dancer prefab with another default outfit.
inline std::string WithSuit(const std::string& prefab, const std::string& suit) {
    nlohmann::json doc = nlohmann::json::parse(prefab, nullptr, true, true);
    doc["objects"][0]["components"][1]["fields"]["SuitName"] = suit;
    return doc.dump(1);
}

// An item: three vertices, the first on Bip001, the others on Bone1.
inline fixture::GltfDoc Item(const std::string& name) {
    return fixture::SkinnedModel(name, {{0.5f, 0.5f, 0.0f}, {0.5f, 1.5f, 0.0f}, {0.0f, 2.0f, 0.0f}}, {0, 1, 1});
}

class Assets {
public:
    Assets() {
        static std::atomic<int> serial{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("encore_dancers_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "GLD");
        std::filesystem::create_directories(m_dir / "anim");
        for (const char* table : {"GLD/Day.csv", "GLD/ItemsUnlock.csv"})
            std::filesystem::copy_file(std::filesystem::path(ENCORE_CONTENT_DIR) / table, m_dir / table);
        fixture::Dancer({{"idle", {0.0f, 1.0f}, {0.0f, 10.0f}, {}}, {"move", {0.0f, 1.0f}, {0.0f, 90.0f}, {}}})
            .Write(m_dir / "anim/clips.gltf");
        WriteText("anim/Player.controller.json", ControllerJson());
        WriteText("anim/Teacher.controller.json", ControllerJson());
        // The shipped prefabs on a small model each; dancer 3 wears an outfit of her own by default.
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "player" + std::to_string(n);
            fixture::Dancer().Write(m_dir / "models" / (name + ".gltf"));
            std::ifstream shipped(std::filesystem::path(ENCORE_CONTENT_DIR) / (name + ".template.json"));
            const std::string prefab((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
            WriteText(name + ".template.json", n == 3 ? WithSuit(prefab, "suit_000_03") : prefab);
        }
        // The table's first items and every dancer's own defaults, which the shipped prefabs name.
        for (const char* item :
             {"suit_000_01", "suit_000_02", "suit_000_03", "shoes_000_01", "shoes_000_02", "suit_player2",
              "suit_player3", "suit_player4", "shoes_player2", "shoes_player3", "shoes_player4"})
            Item(item).Write(m_dir / (std::string(item) + ".gltf"));
        // Faulty items: a bone no dancer has, and a mesh without a skin.
        fixture::GltfDoc tail = Item("suit_tail");
        tail.json["nodes"][1]["name"] = "Tail";
        tail.Write(m_dir / "suit_tail.gltf");
        fixture::GltfDoc rigid = Item("suit_rigid");
        rigid.json["nodes"][2].erase("skin");
        rigid.Write(m_dir / "suit_rigid.gltf");
        engine::Resources::SetRoot(m_dir);
    }
    ~Assets() {
        engine::Resources::SetRoot(".");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_dir; }
    void WriteText(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((m_dir / path).parent_path());
        std::ofstream(m_dir / path, std::ios::binary) << text;
    }
    void Remove(const std::string& path) const { std::filesystem::remove(m_dir / path); }

private:
    std::filesystem::path m_dir;
};

}  // namespace dancer_fixture
