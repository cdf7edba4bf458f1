#pragma once
// Screenshots: what one or more cameras see, captured into a new texture; textures rescaled; textures written as
// PNG files into the app's cache or persistent folder. Main thread only (it renders and reads pixels back).
//
// Every capture renders into a temporary render texture with a 24-bit depth buffer, reads the wanted rectangle
// into a new texture without mipmaps, and lets the render texture go before it returns. Rectangle sizes are
// truncated to whole pixels. A camera of nullptr means the scene's main camera.
//
// File names are names, not paths: one holding a path separator, or "." / "..", is refused with an error line and
// nothing is written or deleted, so a save never lands outside its folder.
#include "engine/core/Geometry.h"
#include "engine/media/Texture.h"

#include <memory>
#include <span>
#include <string>

namespace engine {
class Camera;
}

class VexShot {
public:
    // The main camera's view, the screen's size times `ratio`, in RGB24.
    [[nodiscard]] static std::shared_ptr<engine::Texture> GetScreenShot(float ratio);
    // A vertical strip from the middle of the camera's full-screen view, screen-high. `_ShotWidth` is the strip's
    // width on a 768-pixel-high screen, scaled to the actual height.
    [[nodiscard]] static std::shared_ptr<engine::Texture> GetScreenShotWithWidth(
        int _ShotWidth, engine::Camera* camera = nullptr, engine::TextureFormat format = engine::TextureFormat::RGB24);
    // The camera rendered at the rectangle's size, and the rectangle read from that (the whole view, scaled, for
    // a rectangle at the origin).
    [[nodiscard]] static std::shared_ptr<engine::Texture> GetScreenShotWithRect(
        engine::Rect pRect, engine::Camera* camera = nullptr,
        engine::TextureFormat format = engine::TextureFormat::RGB24);
    // The rectangle of the camera's full-screen view, rendered with 4x anti-aliasing, in RGB24.
    [[nodiscard]] static std::shared_ptr<engine::Texture> GetScreenShotWithRectaa(engine::Rect pRect,
                                                                                  engine::Camera* camera = nullptr);
    // The rectangle of the full-screen views of the cameras drawn one over the other in order (nullptr entries
    // are passed over), in RGBA32.
    [[nodiscard]] static std::shared_ptr<engine::Texture> CaptureCameras(engine::Rect rect,
                                                                         std::span<engine::Camera* const> cameras);

    // A new texture of the target size in the source's format, each pixel sampled bilinearly at its lower-left
    // corner (x / targetWidth, y / targetHeight): the coordinate 1 is never sampled.
    [[nodiscard]] static std::shared_ptr<engine::Texture> ScaleTexture(const engine::Texture& source, int targetWidth,
                                                                       int targetHeight);

    // Writes the PNG as cache folder + "/" + fileName (replacing any file there) and returns that path; the empty
    // string for a null texture, a refused name or a failed write.
    static std::string SaveTexture(const std::string& fileName, const engine::Texture* texture);
    // Writes the PNG to GetTexturePersistentDataPath(pTextureName), replacing any file of that name.
    static void SaveTextureToPersistentDataPath(const engine::Texture* pTargetTexture, const std::string& pTextureName);
    // Persistent data folder + "/" + name + ".png".
    [[nodiscard]] static std::string GetTexturePersistentDataPath(const std::string& pTextureName);
    // Deletes GetTexturePersistentDataPath(pTextureName) when it is there.
    static void DeleteTextureInPersistentDataPath(const std::string& pTextureName);
};
