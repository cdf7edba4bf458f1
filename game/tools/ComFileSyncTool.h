#pragma once
// Which design tables the table-sync tooling writes from the design spreadsheet, from the settings asset
// "GLD/_ComFileSyncTool". The tooling that downloads the sheets runs outside the game; the game only carries the
// record, and its tables load from the files as they are.
#include "engine/resources/DataAsset.h"
#include "engine/resources/FieldCodec.h"

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// One synchronized table.
struct SyncFileItem {
    bool FoldOut = true;  // how an editor shows the item, nothing more
    bool EnableSync = true;
    std::string Note;
    std::string TableName;      // the sheet's name in the spreadsheet
    std::string LocalFilePath;  // the table file it is written to
    std::string UpdateTime;     // when it was last synchronized
};

template <>
struct engine::RecordFields<SyncFileItem> {
    static constexpr auto fields = std::tuple{engine::RecordField{"FoldOut", &SyncFileItem::FoldOut},
                                              engine::RecordField{"EnableSync", &SyncFileItem::EnableSync},
                                              engine::RecordField{"Note", &SyncFileItem::Note},
                                              engine::RecordField{"TableName", &SyncFileItem::TableName},
                                              engine::RecordField{"LocalFilePath", &SyncFileItem::LocalFilePath},
                                              engine::RecordField{"UpdateTime", &SyncFileItem::UpdateTime}};
};

class ComFileSyncTool : public engine::DataAssetOf<ComFileSyncTool> {
public:
    static constexpr const char* RESOURCE_PATH = "GLD/_ComFileSyncTool";
    // Where the editor project keeps the tables that load under "GLD/"; in this repository that is content/GLD/.
    static constexpr const char* CREATE_ASSET_PATH = "Assets/_Game/GLD/Resources/GLD/";

    // Read from the resources on first use, and again whenever the one read is gone; null while there is none.
    [[nodiscard]] static const ComFileSyncTool* Instance();

    // The list item by item (see ToolSettings.h).
    static std::shared_ptr<ComFileSyncTool> LoadFromFile(const std::filesystem::path& file);

    bool EnableSync = false;
    std::vector<SyncFileItem> FileItems;
    std::string SpreadsheetId;  // the online spreadsheet's document id
};

template <>
struct engine::RecordFields<ComFileSyncTool> {
    static constexpr auto fields = std::tuple{engine::RecordField{"EnableSync", &ComFileSyncTool::EnableSync},
                                              engine::RecordField{"SpreadsheetId", &ComFileSyncTool::SpreadsheetId}};
};
