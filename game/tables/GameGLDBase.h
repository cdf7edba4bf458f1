#pragma once
// The base of every design table: loads one comma-separated text resource into rows of fields and finds rows in it.
//
// Rows (`pCow`) and fields within a row (`pRow`) count from 0; rows may have different numbers of fields.
// Lookups that find nothing log one error line and answer -1; reads past a short row or of a field that is not a
// number log one line naming the table, row and field and leave the fallback to the caller.
#include "game/tables/GLDOrderedDic.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using GLDRow = std::vector<std::string>;
using GLDTable = std::vector<GLDRow>;

class GameGLDBase {
public:
    // `pTypeName` names the table in its log lines ("DayGLD", "ItemUnlockGLD").
    explicit GameGLDBase(std::string pTypeName);
    virtual ~GameGLDBase() = default;
    GameGLDBase(const GameGLDBase&) = delete;
    GameGLDBase& operator=(const GameGLDBase&) = delete;

    // Loads the text resource at `pPath` and keeps its rows; `pContent` is not read. A missing resource logs one
    // line and leaves an empty table, so every lookup then takes its fallback.
    virtual void InitGLD(const std::string& pPath, const std::string& pContent = "");

    // The rows of a comma-separated text: line ends LF, CR or CR LF; quoted values may hold commas, doubled quotes
    // and line ends (kept as CR LF); nothing is trimmed; an empty line is a row with no fields.
    [[nodiscard]] static GLDTable Parse(std::string_view pText);

    // The parsed rows; empty until InitGLD ran.
    [[nodiscard]] const GLDTable& all() const;
    // The fields of row `pCow`; an empty row (and an error line) when there is no such row.
    [[nodiscard]] const GLDRow& row(int pCow) const;
    // Field `pRow` of row `pCow`; an empty text (and an error line) when the row is shorter.
    [[nodiscard]] const std::string& cell(int pCow, int pRow) const;

    // The first row whose field 0 is `pName`, or -1. Hits are remembered; misses scan and log again every time.
    int GetStartIndexByName(const std::string& pName);
    // The first row whose field `pRow` is `pName`, or -1; never cached.
    [[nodiscard]] int GetStartIndexByNameAndRow(const std::string& pName, int pRow) const;
    // The last row of the block starting at `pStartIndex`, judged by column `pColumn`: it ends before the first row
    // whose field there is empty, or at the first whose field holds "+", or at the end of the table. 0 when the first
    // row's field is already empty.
    [[nodiscard]] int GetEndIndex(int pStartIndex, int pColumn) const;
    // The last row from `pStartIndex` to `pEndIndex` whose threshold in `pColumn` is at most `pLimitValue`;
    // `pStartIndex` when no later row qualifies.
    [[nodiscard]] int GetMaxIndexBetweenStartAndEnd(int pStartIndex, int pEndIndex, int pColumn, int pLimitValue) const;
    // "name,value;name,value;..." as a dictionary in text order; empty pieces are skipped.
    [[nodiscard]] GLDOrderedDic ParseStringToDic(const std::string& pTxt) const;

    [[nodiscard]] const std::string& TypeName() const { return m_typeName; }
    // How messages name the table: its file under the assets root ("GLD/Day.csv") once InitGLD found it.
    [[nodiscard]] const std::string& FileName() const { return m_file; }

protected:
    // Field `pRow` of row `pCow` read as a whole number; nothing (after one error line) when it is missing or not one.
    [[nodiscard]] std::optional<int> CellAsInt(int pCow, int pRow) const;
    // Field `pRow` of row `pCow` when the row has it; nothing (after one error line) when it is shorter.
    [[nodiscard]] const std::string* FieldOrLog(int pCow, int pRow) const;

private:
    void LogNoRow(int pCow) const;
    void LogNoField(int pCow, int pRow) const;
    void LogLookupFailed(const std::string& pName) const;

    // One line "<file>: <where>: <what>" naming this table's file.
    void LogFault(const std::string& where, const std::string& what) const;

    std::string m_typeName;
    std::string m_file;
    std::optional<GLDTable> csv;
    std::optional<std::unordered_map<std::string, int>> _StartIndexByName;
};
