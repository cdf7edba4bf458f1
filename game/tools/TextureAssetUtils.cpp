#include "game/tools/TextureAssetUtils.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "game/tools/PngFile.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path PhotoFolder() {
    return engine::Platform::PersistentDataPath() / TextureAssetUtils::PHONE_DIY_PATH;
}

// A texture request for a "file://" address: sent, it reads the file; when done it holds the texture or the
// reason there is none. Photos are local files, so it is done as soon as it is sent.
struct TextureRequest {
    static constexpr std::string_view kScheme = "file://";

    explicit TextureRequest(std::string url) : address(std::move(url)) {}

    // Each outcome ends with isDone set, so a waiter is released on failure too; `error` then
    // tells the cases apart.
    void Send() {
        if (!address.starts_with(kScheme)) {
            error = "only file:// addresses can be loaded";
        } else if (const auto bytes = engine::Resources::ReadFileBytes(address.substr(kScheme.size())); !bytes) {
            error = "cannot read the file";
        } else {
            auto decoded = std::make_shared<engine::Texture>();
            // Decode fills `error` on failure, and `texture` is set only when decoding succeeds.
            if (decoded->Decode(*bytes, error)) {
                decoded->SetWrapMode(engine::TextureWrapMode::Clamp);
                texture = std::move(decoded);
            }
        }
        isDone = true;
    }

    std::string address;
    bool isDone = false;
    // Empty when the texture came.
    std::string error;
    std::shared_ptr<engine::Texture> texture;
};

}  // namespace

void TextureAssetUtils::SavePhoto(const engine::Texture* texture, const std::string& fileName) {
    if (!PngFile::IsPlainName(fileName, "TextureAssetUtils->SavePhoto")) return;
    if (texture == nullptr) {
        engine::Log::Error("TextureAssetUtils->SavePhoto: NO texture for [{}]; nothing written", fileName);
        return;
    }
    const fs::path folder = PhotoFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) fs::create_directories(folder, error);
    (void)PngFile::Write(folder / fmt::format("{}.png", fileName), *texture, "TextureAssetUtils->SavePhoto");
}

std::string TextureAssetUtils::GetSaveFoodDesignFullPath(const std::string& path) {
    if (path.empty()) return {};
    return (PhotoFolder() / path).string();
}

std::string TextureAssetUtils::GetTexturePath(const std::string& fileName) {
    return GetSaveFoodDesignFullPath(fmt::format("{}.png", fileName));
}

void TextureAssetUtils::DeletePhoto(const std::string& fileName) {
    if (!PngFile::IsPlainName(fileName, "TextureAssetUtils->DeletePhoto")) return;
    const std::string path = GetSaveFoodDesignFullPath(fileName);
    // An empty name passes the plain-name check but gives an empty path, so nothing is deleted.
    if (!path.empty()) PngFile::Delete(path);
}

engine::Sequence TextureAssetUtils::LoadTextrue(std::string fileName,
                                                std::function<void(std::shared_ptr<engine::Texture>)> callback) {
    fileName = fmt::format("{}.png", fileName);
    auto request = std::make_unique<TextureRequest>("file://" + (PhotoFolder() / fileName).string());
    request->Send();
    co_await engine::WaitUntil([&request] { return request->isDone; });
    co_await engine::WaitEndOfFrame();
    // A photo that is not there, or not a picture, is simply not handed on.
    if (request && request->error.empty()) {
        std::shared_ptr<engine::Texture> texture = request->texture;
        if (callback) callback(texture);
    }
    co_await engine::WaitEndOfFrame();
    request.reset();
}
