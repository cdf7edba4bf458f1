#include "game/tables/GameGLDBase.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TextAsset.h"
#include "game/tables/GLDNumber.h"
#include "game/tables/Util.h"

#include <algorithm>
#include <array>

namespace {

// LineStart and ValueStart differ only at a line end, where ValueStart still owes the empty field
// after the last comma. Quote means a quote was just met inside a quoted value, and the next
// character decides whether it closed the value.
enum class ParseState { LineStart, ValueStart, PlainValue, QuotedValue, Quote };

using StopSet = std::array<bool, 256>;

constexpr StopSet MakeStopSet(std::string_view stops) {
    StopSet set{};
    // char may be signed, so without the cast a byte above 127, as in UTF-8 text, would give a
    // negative index.
    for (const char c : stops) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// A plain value runs to the next comma or line end; a quoted one to the next quote or line end.
constexpr StopSet kPlainStops = MakeStopSet(",\r\n");
constexpr StopSet kQuotedStops = MakeStopSet("\"\r\n");

const char* FindStop(const char* from, const char* end, const StopSet& stops) {
    while (from != end && !stops[static_cast<unsigned char>(*from)]) ++from;
    return from;
}

// Past one line end: LF, CR, or CR LF taken together.
const char* SkipLineEnd(const char* at, const char* end) {
    // The end is tested before at[1] is read, so a CR as the very last character is taken alone.
    if (*at == '\r' && at + 1 != end && at[1] == '\n') return at + 2;
    return at + 1;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Builds the rows while the state machine walks the text.
struct RowBuilder {
    GLDTable table;
    GLDRow row;
    std::string collected;

    // Adds a field even when nothing was collected, which is how two commas in a row give an empty
    // field.
    void EndValue() {
        row.emplace_back(std::move(collected));
        // A moved-from string has unspecified contents, so it is cleared before the next value is
        // collected in it.
        collected.clear();
    }
    void EndRow() {
        // Rows of one table tend to have the same width, so the next row starts with room for as many fields.
        const size_t width = row.size();
        table.emplace_back(std::move(row));
        row = GLDRow();
        row.reserve(width);
    }
};

// One step of the scan in each state: each reads at `p`, moves the state on and returns where the scan goes on.

const char* AtValueStart(RowBuilder& out, ParseState& state, const char* p, const char* end) {
    const char c = *p;
    if (c == ',') {
        out.EndValue();
        state = ParseState::ValueStart;
        return p + 1;
    }
    if (c == '"') {
        state = ParseState::QuotedValue;
        return p + 1;
    }
    if (IsLineEnd(c)) {
        // At line start this is an empty line: a row with no fields.
        if (state == ParseState::ValueStart) out.EndValue();
        out.EndRow();
        state = ParseState::LineStart;
        return SkipLineEnd(p, end);
    }
    // A plain value cannot be interrupted (a quote in it is an ordinary character), so it is taken as one run and
    // ended at once; the comma or line end after it is handled as PlainValue.
    const char* stop = FindStop(p + 1, end, kPlainStops);
    out.row.emplace_back(p, stop);
    state = ParseState::PlainValue;
    return stop;
}

const char* AfterPlainValue(RowBuilder& out, ParseState& state, const char* p, const char* end) {
    if (*p == ',') {
        state = ParseState::ValueStart;
        return p + 1;
    }
    out.EndRow();
    state = ParseState::LineStart;
    return SkipLineEnd(p, end);
}

const char* InQuotedValue(RowBuilder& out, ParseState& state, const char* p, const char* end) {
    const char* stop = FindStop(p, end, kQuotedStops);
    out.collected.append(p, stop);
    if (stop == end) return stop;
    if (*stop == '"') {
        state = ParseState::Quote;
        return stop + 1;
    }
    // The value goes on across the line end, which it keeps as CR LF whatever the file used.
    out.collected += "\r\n";
    return SkipLineEnd(stop, end);
}

// After a quote inside a quoted value: the value's end, an escaped quote, or a stray quote kept as text.
const char* AfterQuote(RowBuilder& out, ParseState& state, const char* p, const char* end) {
    const char c = *p;
    if (c == ',') {
        out.EndValue();
        state = ParseState::ValueStart;
        return p + 1;
    }
    if (IsLineEnd(c)) {
        out.EndValue();
        out.EndRow();
        state = ParseState::LineStart;
        return SkipLineEnd(p, end);
    }
    out.collected += c;  // an escaped quote is the second of two, kept as one
    state = ParseState::QuotedValue;
    return p + 1;
}

// What the last line's end would have done, for a text that does not finish with one.
void EndLastLine(RowBuilder& out, ParseState state) {
    switch (state) {
        case ParseState::LineStart:
        case ParseState::PlainValue:
            out.EndRow();
            break;
        case ParseState::ValueStart:
        case ParseState::Quote:
            out.EndValue();
            out.EndRow();
            break;
        case ParseState::QuotedValue:
            out.collected += "\r\n";
            break;
    }
}

}  // namespace

GameGLDBase::GameGLDBase(std::string pTypeName) : m_typeName(std::move(pTypeName)), m_file(m_typeName) {}

void GameGLDBase::InitGLD(const std::string& pPath, const std::string& /*pContent*/) {
    // Remembered rows belong to the text they were found in.
    _StartIndexByName.reset();
    const auto found = engine::Resources::FindFile(pPath, engine::TextAsset::kExtensions);
    m_file = found ? engine::Resources::DisplayName(*found) : pPath;
    const auto asset = engine::Resources::Load<engine::TextAsset>(pPath);
    if (!asset) {
        m_file = pPath;
        LogFault("", "cannot load the table resource; every lookup takes its fallback");
        csv = GLDTable();
        return;
    }
    csv = Parse(asset->text);
}

GLDTable GameGLDBase::Parse(std::string_view pText) {
    RowBuilder out;
    ParseState state = ParseState::LineStart;
    const char* p = pText.data();
    const char* const end = p + pText.size();
    while (p != end) {
        switch (state) {
            case ParseState::LineStart:
            case ParseState::ValueStart:
                p = AtValueStart(out, state, p, end);
                break;
            case ParseState::PlainValue:
                p = AfterPlainValue(out, state, p, end);
                break;
            case ParseState::QuotedValue:
                p = InQuotedValue(out, state, p, end);
                break;
            case ParseState::Quote:
                p = AfterQuote(out, state, p, end);
                break;
        }
    }
    if (!pText.empty() && !IsLineEnd(pText.back())) EndLastLine(out, state);
    // A quoted value still open at the end of the text.
    if (!out.collected.empty()) out.EndValue();
    if (!out.row.empty()) out.EndRow();
    return std::move(out.table);
}

const GLDTable& GameGLDBase::all() const {
    // The result is a reference, so the fallback has to be a static that outlives the call.
    static const GLDTable kNoRows;
    return csv ? *csv : kNoRows;
}

const GLDRow& GameGLDBase::row(int pCow) const {
    static const GLDRow kNoFields;
    const GLDTable& rows = all();
    if (pCow < 0 || pCow >= static_cast<int>(rows.size())) {
        LogNoRow(pCow);
        return kNoFields;
    }
    return rows[static_cast<size_t>(pCow)];
}

// `pCow` picks the row and `pRow` the field within it, here and in the other methods that take
// both. An empty result may be an empty field or a missing one; only the missing one is logged.
// The reference may point into `csv`, so do not hold it across InitGLD.
const std::string& GameGLDBase::cell(int pCow, int pRow) const {
    static const std::string kNoText;
    const std::string* field = FieldOrLog(pCow, pRow);
    return field ? *field : kNoText;
}

// Finds the first row whose field 0 is exactly `pName`. Only hits are remembered, so a name that
// is absent costs a full scan and a log entry on every call. Callers such as DayGLD count on from
// the result: with a day found at row 7, its level 2 is row 7 + 2 - 1 = 8.
int GameGLDBase::GetStartIndexByName(const std::string& pName) {
    if (_StartIndexByName) {
        const auto it = _StartIndexByName->find(pName);
        if (it != _StartIndexByName->end()) return it->second;
    }
    // An empty name would match the first row whose field 0 is empty, so it counts as not found.
    if (!pName.empty()) {
        const int rowCount = static_cast<int>(all().size());
        for (int r = 0; r < rowCount; ++r) {
            const std::string* field = FieldOrLog(r, 0);
            if (field && *field == pName) {
                if (!_StartIndexByName) _StartIndexByName.emplace();
                _StartIndexByName->emplace(pName, r);
                return r;
            }
        }
    }
    LogLookupFailed(pName);
    return -1;
}

// Searches field `pRow` instead of field 0 and remembers nothing: the map is keyed by name alone,
// so a hit from another field would mislead GetStartIndexByName.
int GameGLDBase::GetStartIndexByNameAndRow(const std::string& pName, int pRow) const {
    if (!pName.empty()) {
        const int rowCount = static_cast<int>(all().size());
        for (int r = 0; r < rowCount; ++r) {
            const std::string* field = FieldOrLog(r, pRow);
            if (field && *field == pName) return r;
        }
    }
    LogLookupFailed(pName);
    return -1;
}

// Returns the last row of the block that begins at `pStartIndex`. If rows 4, 5 and 6 hold a, b+
// and c in the column, the result is 5. It is 0 when the start is out of range or its field is
// empty, which cannot be told from a real row 0.
int GameGLDBase::GetEndIndex(int pStartIndex, int pColumn) const {
    if (pStartIndex < 0) {
        LogNoRow(pStartIndex);
        return 0;
    }
    int result = 0;
    const int rowCount = static_cast<int>(all().size());
    for (int r = pStartIndex; r < rowCount; ++r) {
        // A row too short to have the column ends the block like an empty field.
        const std::string* field = FieldOrLog(r, pColumn);
        if (!field || field->empty()) break;
        result = r;
        // A plus closes the block on its own row, so that row is already counted.
        if (field->find('+') != std::string::npos) break;
    }
    return result;
}

int GameGLDBase::GetMaxIndexBetweenStartAndEnd(int pStartIndex, int pEndIndex, int pColumn, int pLimitValue) const {
    int result = pStartIndex;
    const int rowCount = static_cast<int>(all().size());
    if (pStartIndex < 0 && pEndIndex >= 0) LogNoRow(pStartIndex);
    if (pEndIndex >= rowCount && pEndIndex >= pStartIndex) LogNoRow(std::max(rowCount, pStartIndex));
    const int last = std::min(pEndIndex, rowCount - 1);
    for (int r = std::max(pStartIndex, 0); r <= last; ++r) {
        const std::string* field = FieldOrLog(r, pColumn);
        if (!field) continue;
        const std::optional<int> threshold = Util::ParseToMinInt2(*field);
        if (!threshold) {
            LogFault(fmt::format("row {}", r), fmt::format("field {} is not a number: [{}]", pColumn, *field));
            continue;
        }
        if (*threshold <= pLimitValue && r > result) result = r;
    }
    return result;
}

GLDOrderedDic GameGLDBase::ParseStringToDic(const std::string& pTxt) const {
    GLDOrderedDic dic;
    std::string_view rest = pTxt;
    while (true) {
        const size_t semicolon = rest.find(';');
        const std::string_view piece = rest.substr(0, semicolon);
        if (!piece.empty()) {
            const size_t comma = piece.find(',');
            if (comma == std::string_view::npos) {
                LogFault("", fmt::format("pair [{}] has no value", piece));
            } else {
                const std::string key(piece.substr(0, comma));
                const std::string_view valueText = piece.substr(comma + 1, piece.find(',', comma + 1) - comma - 1);
                const std::optional<int> value = ParseGLDInt(valueText);
                if (!value)
                    LogFault("", fmt::format("pair [{}] value is not a number: [{}]", piece, valueText));
                else if (!dic.Add(key, *value))
                    LogFault("", fmt::format("key [{}] is given twice; the first is kept", key));
            }
        }
        if (semicolon == std::string_view::npos) break;
        rest.remove_prefix(semicolon + 1);
    }
    return dic;
}

std::optional<int> GameGLDBase::CellAsInt(int pCow, int pRow) const {
    const std::string* field = FieldOrLog(pCow, pRow);
    if (!field) return std::nullopt;
    const std::optional<int> value = ParseGLDInt(*field);
    if (!value) LogFault(fmt::format("row {}", pCow), fmt::format("field {} is not a number: [{}]", pRow, *field));
    return value;
}

// Null means there is no such field, while an empty field gives a pointer to an empty string. The
// miss is logged here, so callers need not report it again.
const std::string* GameGLDBase::FieldOrLog(int pCow, int pRow) const {
    const GLDTable& rows = all();
    if (pCow < 0 || pCow >= static_cast<int>(rows.size())) {
        LogNoRow(pCow);
        return nullptr;
    }
    const GLDRow& fields = rows[static_cast<size_t>(pCow)];
    if (pRow < 0 || pRow >= static_cast<int>(fields.size())) {
        LogNoField(pCow, pRow);
        return nullptr;
    }
    return &fields[static_cast<size_t>(pRow)];
}

void GameGLDBase::LogFault(const std::string& where, const std::string& what) const {
    engine::Log::FileFault(engine::LogLevel::Error, m_file.empty() ? m_typeName : m_file, where, what);
}

void GameGLDBase::LogNoRow(int pCow) const {
    LogFault("", fmt::format("has no row {}", pCow));
}

void GameGLDBase::LogNoField(int pCow, int pRow) const {
    LogFault(fmt::format("row {}", pCow), fmt::format("has no field {}", pRow));
}

void GameGLDBase::LogLookupFailed(const std::string& pName) const {
    engine::Log::Error("GLD错误 : 在[{}]中查找[{}]失败", m_typeName, pName);
}
