#pragma once
// The player's photos: PNG files in the "PHONE_DIY" folder of the persistent data folder. Main thread only.
//
// As with VexShot, a file name holding a path separator, or "." / "..", is refused with an error line before
// anything is written or deleted.
#include "engine/media/Texture.h"
#include "engine/sequence/Sequence.h"

#include <functional>
#include <memory>
#include <string>

class TextureAssetUtils {
public:
    // The photo folder's name under the persistent data folder.
    static inline std::string PHONE_DIY_PATH = "PHONE_DIY";

    // Writes fileName + ".png" into the photo folder (made first when missing), replacing any file of that name.
    static void SavePhoto(const engine::Texture* texture, const std::string& fileName);
    // The photo folder joined with `path`; the empty string for an empty `path`.
    [[nodiscard]] static std::string GetSaveFoodDesignFullPath(const std::string& path);
    // Where SavePhoto puts fileName: GetSaveFoodDesignFullPath(fileName + ".png").
    [[nodiscard]] static std::string GetTexturePath(const std::string& fileName);
    // Deletes GetSaveFoodDesignFullPath(fileName) when it is there. The name is taken as it stands: no ".png" is
    // added, so DeletePhoto("a") removes the file "a", not "a.png".
    static void DeletePhoto(const std::string& fileName);

    // A sequence (run it with engine::StartSequence) that loads fileName + ".png" from the photo folder and hands
    // the texture to `callback` at the end of the frame. A missing or unreadable file calls nothing and logs
    // nothing.
    static engine::Sequence LoadTextrue(std::string fileName,
                                        std::function<void(std::shared_ptr<engine::Texture>)> callback);
};
