/*
 * Renders cameras into temporary targets and copies the pixels into textures, and also rescales
 * textures and stores them as PNG files. The single-camera captures pick their camera with
 * CameraOrMain, build a target with MakeTarget and leave the rest to Capture; CaptureCameras runs
 * the same steps itself because its cameras share one target. They all depend on global state, the
 * active render texture, which must be set before pixels are read and is set back to null before
 * the target is released. The saving and deleting functions check the name first and only then
 * build a path for PngFile.
 */
#include "game/tools/VexShot.h"

#include "engine/core/Log.h"
#include "engine/media/Camera.h"
#include "engine/media/RenderTexture.h"
#include "engine/platform/Platform.h"
#include "game/tools/PngFile.h"

namespace {

// The camera to capture: the one given, else the main camera. Without either there is nothing to draw, and a
// capture says so once instead of handing back a picture of nothing.
engine::Camera* CameraOrMain(engine::Camera* camera, const char* operation) {
    // The result can still be null, so callers test it and return a null texture before they make
    // a target.
    if (camera == nullptr) camera = engine::Camera::Main();
    if (camera == nullptr)
        engine::Log::Error("VexShot->{}: there is NO camera to capture (no main camera)", operation);
    return camera;
}

// antiAliasing is the sample count: 1 by default, and only GetScreenShotWithRectaa asks for more.
std::shared_ptr<engine::RenderTexture> MakeTarget(int width, int height, int antiAliasing = 1) {
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24);
    target->SetAntiAliasing(antiAliasing);
    return target;
}

// Reads `rect` of the active render texture into a new texture of `width` x `height`.
std::shared_ptr<engine::Texture> ReadActive(const engine::Rect& rect, int width, int height,
                                            engine::TextureFormat format) {
    // The caller must have made its target active, and must call Apply on the result once it has
    // the pixels. The rectangle's corner lands at pixel (0, 0) of the new texture, so width and
    // height are meant to be the rectangle's own size.
    auto texture = std::make_shared<engine::Texture>(width, height, format);
    texture->ReadPixels(rect, 0, 0);
    return texture;
}

// The steps every single-camera capture shares: draw once into the target, read `rect`, let the target go.
std::shared_ptr<engine::Texture> Capture(engine::Camera& camera, std::shared_ptr<engine::RenderTexture> target,
                                         const engine::Rect& rect, int width, int height,
                                         engine::TextureFormat format) {
    // The target has to be attached before Render, or the camera would not draw into it.
    camera.targetTexture = target;
    camera.Render();
    engine::RenderTexture::SetActive(target.get());
    std::shared_ptr<engine::Texture> texture = ReadActive(rect, width, height, format);
    // The pixels are already copied, so the target can go. Camera and active render texture are
    // detached before Release so that neither still refers to a released target. The camera ends
    // with no target texture, whatever it had before the call.
    camera.targetTexture = nullptr;
    engine::RenderTexture::SetActive(nullptr);
    target->Release();
    // Callers pass a fresh MakeTarget result, so with the camera detached this drops the last
    // reference held here.
    target.reset();
    texture->Apply();
    return texture;
}

}  // namespace

std::shared_ptr<engine::Texture> VexShot::GetScreenShot(float ratio) {
    engine::Camera* camera = CameraOrMain(nullptr, "GetScreenShot");
    if (camera == nullptr) return nullptr;
    // Cut to whole pixels: a 1920 x 1080 screen with ratio 0.5 gives 960 x 540. The same two
    // numbers size the target, the rectangle and the texture, so the whole view is read.
    const auto width = static_cast<int>(static_cast<float>(engine::Platform::ScreenWidth()) * ratio);
    const auto height = static_cast<int>(static_cast<float>(engine::Platform::ScreenHeight()) * ratio);
    return Capture(*camera, MakeTarget(width, height),
                   engine::Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, width, height,
                   engine::TextureFormat::RGB24);
}

std::shared_ptr<engine::Texture> VexShot::GetScreenShotWithWidth(int _ShotWidth, engine::Camera* camera,
                                                                 engine::TextureFormat format) {
    camera = CameraOrMain(camera, "GetScreenShotWithWidth");
    if (camera == nullptr) return nullptr;
    const int screenWidth = engine::Platform::ScreenWidth();
    const int screenHeight = engine::Platform::ScreenHeight();
    // The shot width is given for a 768-pixel-high screen.
    const float width = static_cast<float>(screenHeight) / 768.0f * static_cast<float>(_ShotWidth);
    // Centres the strip. On a 1920 x 1080 screen a _ShotWidth of 512 becomes 1080 / 768 * 512 =
    // 720 pixels, and the strip starts at (1920 - 720) / 2 = 600.
    const engine::Rect strip{(static_cast<float>(screenWidth) - width) * 0.5f, 0.0f, width,
                             static_cast<float>(screenHeight)};
    return Capture(*camera, MakeTarget(screenWidth, screenHeight), strip, static_cast<int>(width), screenHeight,
                   format);
}

std::shared_ptr<engine::Texture> VexShot::GetScreenShotWithRect(engine::Rect pRect, engine::Camera* camera,
                                                                engine::TextureFormat format) {
    camera = CameraOrMain(camera, "GetScreenShotWithRect");
    if (camera == nullptr) return nullptr;
    const auto width = static_cast<int>(pRect.width);
    const auto height = static_cast<int>(pRect.height);
    // The target is only as large as the rectangle, so the camera's view is scaled down into it.
    // GetScreenShotWithRectaa instead draws at screen size and cuts the rectangle out.
    return Capture(*camera, MakeTarget(width, height), pRect, width, height, format);
}

std::shared_ptr<engine::Texture> VexShot::GetScreenShotWithRectaa(engine::Rect pRect, engine::Camera* camera) {
    camera = CameraOrMain(camera, "GetScreenShotWithRectaa");
    if (camera == nullptr) return nullptr;
    return Capture(*camera, MakeTarget(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight(), 4), pRect,
                   static_cast<int>(pRect.width), static_cast<int>(pRect.height), engine::TextureFormat::RGB24);
}

// A null entry is skipped without a log line and is not replaced by the main camera, unlike in the
// single-camera captures.
std::shared_ptr<engine::Texture> VexShot::CaptureCameras(engine::Rect rect, std::span<engine::Camera* const> cameras) {
    std::shared_ptr<engine::RenderTexture> target =
        MakeTarget(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight());
    // Later cameras draw over what the earlier ones left.
    for (engine::Camera* camera : cameras) {
        if (camera == nullptr) continue;
        camera->targetTexture = target;
        camera->Render();
    }
    // Read once, after the last camera has drawn, so that the texture holds the combined picture.
    engine::RenderTexture::SetActive(target.get());
    std::shared_ptr<engine::Texture> texture =
        ReadActive(rect, static_cast<int>(rect.width), static_cast<int>(rect.height), engine::TextureFormat::RGBA32);
    texture->Apply();
    // Every camera drawn above still points at the shared target; all of them must let go before
    // it is released.
    for (engine::Camera* camera : cameras)
        if (camera != nullptr) camera->targetTexture = nullptr;
    engine::RenderTexture::SetActive(nullptr);
    target->Release();
    return texture;
}

std::shared_ptr<engine::Texture> VexShot::ScaleTexture(const engine::Texture& source, int targetWidth,
                                                       int targetHeight) {
    // Works pixel by pixel on the CPU, so the cost grows with the target's area, not the source's.
    auto result = std::make_shared<engine::Texture>(targetWidth, targetHeight, source.Format());
    for (int y = 0; y < result->Height(); ++y) {
        for (int x = 0; x < result->Width(); ++x) {
            // Each pixel's lower-left corner, not its centre.
            const float u = static_cast<float>(x) / static_cast<float>(targetWidth);
            const float v = static_cast<float>(y) / static_cast<float>(targetHeight);
            // The casts above keep the division from being an integer one, which would give 0 for
            // every pixel. A target 4 wide samples u at 0, 0.25, 0.5 and 0.75.
            result->SetPixel(x, y, source.GetPixelBilinear(u, v));
        }
    }
    // Once after the loops, not per pixel.
    result->Apply();
    return result;
}

// fileName is used as it stands, with no ".png" added, unlike in the persistent folder functions.
// A null texture returns before the delete, so an existing file is then kept.
std::string VexShot::SaveTexture(const std::string& fileName, const engine::Texture* texture) {
    if (texture == nullptr) return {};
    if (!PngFile::IsPlainName(fileName, "VexShot->SaveTexture")) return {};
    const std::string path = engine::Platform::CachePath().string() + "/" + fileName;
    // A failed save leaves no older picture behind under the name.
    PngFile::Delete(path);
    // The path is returned only after a successful write, so a non-empty result means the file was
    // written.
    if (!PngFile::Write(path, *texture, "VexShot->SaveTexture")) return {};
    return path;
}

void VexShot::SaveTextureToPersistentDataPath(const engine::Texture* pTargetTexture, const std::string& pTextureName) {
    // The name is checked before the texture, so a call with both bad logs only the name.
    if (!PngFile::IsPlainName(pTextureName, "VexShot->SaveTextureToPersistentDataPath")) return;
    if (pTargetTexture == nullptr) {
        engine::Log::Error("VexShot->SaveTextureToPersistentDataPath: NO texture for [{}]; nothing written",
                           pTextureName);
        return;
    }
    (void)PngFile::Write(GetTexturePersistentDataPath(pTextureName), *pTargetTexture,
                         "VexShot->SaveTextureToPersistentDataPath");
}

// Joins without checking the name; the save and delete functions call PngFile::IsPlainName before
// they use the result.
std::string VexShot::GetTexturePersistentDataPath(const std::string& pTextureName) {
    return engine::Platform::PersistentDataPath().string() + "/" + pTextureName + ".png";
}

// Takes the same name as the save, without the extension: "cat" deletes "cat.png".
void VexShot::DeleteTextureInPersistentDataPath(const std::string& pTextureName) {
    if (!PngFile::IsPlainName(pTextureName, "VexShot->DeleteTextureInPersistentDataPath")) return;
    PngFile::Delete(GetTexturePersistentDataPath(pTextureName));
}
