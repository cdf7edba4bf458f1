// Optional settings values and ranges: the flag guards reads and writes, equality ignores what a setting that is
// off still holds, both print their stored values, and both read from settings files and scene files.
#include "core/OptionalValue.h"
#include "core/RangeValue.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/Sprite.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/SettingsAsset.h"
#include "engine/resources/Template.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace core;

namespace {

// Checks the optional holders and the from/to ranges of core, from single reads and writes up to
// loading from JSON. The typed tests run one set of guard checks over each type in OptionalTypes,
// with Sample supplying the value and the name its warning carries. Table-driven tests then cover
// equality and printed text, and the last group fills a settings record and a component from JSON.
// Nearly all of them hold an engine::LogCapture, so the counts they expect depend on when that
// capture was created or last cleared.
const std::string kNotInUse = ": NOT in use!";

// One sample value per optional type, and the class name its warning carries.
template <typename T>
struct Sample;
// The primary template is declared without a body, so a type added to OptionalTypes without its
// own specialization does not compile. Each Value() has to differ from the value type's default
// V{}, or the guard test could not tell a stored value from a refused one.
template <>
struct Sample<OptionalInt> {
    static std::int32_t Value() { return -42; }
    static constexpr const char* name = "OptionalInt";
};
template <>
struct Sample<OptionalFloat> {
    static float Value() { return 2.5f; }
    static constexpr const char* name = "OptionalFloat";
};
template <>
struct Sample<OptionalString> {
    // The value type is itself an optional string, so its default is null and not an empty text.
    static std::optional<std::string> Value() { return "stage"; }
    static constexpr const char* name = "OptionalString";
};
template <>
struct Sample<OptionalVector2> {
    static glm::vec2 Value() { return {1, -2}; }
    static constexpr const char* name = "OptionalVector2";
};
template <>
struct Sample<OptionalVector3> {
    static glm::vec3 Value() { return {1, 2, 3}; }
    static constexpr const char* name = "OptionalVector3";
};
template <>
struct Sample<OptionalColor> {
    static glm::vec4 Value() { return {1, 0.5f, 0, 1}; }
    static constexpr const char* name = "OptionalColor";
};
template <>
struct Sample<OptionalLayerMask> {
    // 1 << 5 is 32, the mask holding layer 5 alone.
    static engine::LayerMask Value() { return engine::LayerMask(1 << 5); }
    static constexpr const char* name = "OptionalLayerMask";
};
template <>
struct Sample<OptionalRect> {
    static engine::Rect Value() { return {1, 2, 30, 40}; }
    static constexpr const char* name = "OptionalRect";
};
template <>
struct Sample<OptionalSprite> {
    static std::shared_ptr<const engine::Sprite> Value() {
        // Kept static so that repeated calls return the same pointer: shared_ptr equality compares
        // addresses, and two separately made sprites never match.
        static const auto sprite = std::make_shared<const engine::Sprite>();
        return sprite;
    }
    static constexpr const char* name = "OptionalSprite";
};

template <typename T>
class OptionalValueGuard : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so each type starts with an empty capture
    // that is already listening when the body begins.
    engine::LogCapture log;
};
using OptionalTypes = ::testing::Types<OptionalInt, OptionalFloat, OptionalString, OptionalVector2, OptionalVector3,
                                       OptionalColor, OptionalLayerMask, OptionalRect, OptionalSprite>;
TYPED_TEST_SUITE(OptionalValueGuard, OptionalTypes);

// Walks two holders through the flag: one default-made and switched on later, one made with a
// value and switched off and on again. Refused calls are seen twice, by the warning they log and
// by the stored value they leave alone.
TYPED_TEST(OptionalValueGuard, ReadsAndWritesOnlyWhileInUse) {
    using V = typename TypeParam::ValueType;
    const std::string warning = std::string(Sample<TypeParam>::name) + kNotInUse;
    const V sample = Sample<TypeParam>::Value();

    TypeParam fresh;
    EXPECT_FALSE(fresh.InUse());
    EXPECT_TRUE(fresh.Value() == V{});
    // Comparing the whole list pins the number of warnings as well as the text: InUse() logged
    // nothing and the one Value() call logged once. The capture is reached through this-> because
    // the fixture is a dependent base class in a typed test.
    EXPECT_EQ(this->log.Texts(engine::LogLevel::Warning), std::vector<std::string>{warning});
    fresh.SetValue(sample);
    // The capture has not been cleared, so the total is the earlier read plus this write.
    EXPECT_EQ(this->log.Count(warning), 2) << "a write while off is refused with the same warning";
    EXPECT_FALSE(fresh.InUse()) << "writing never switches the flag on";
    // Only with the flag on does Value() show what is stored, so the holder is switched on here
    // before the refused write can be judged.
    fresh.SetInUse(true);
    EXPECT_TRUE(fresh.Value() == V{}) << "the refused write stored nothing";
    fresh.SetValue(sample);
    EXPECT_TRUE(fresh.Value() == sample);

    // Cleared so that the final count covers the second holder alone.
    this->log.Clear();
    TypeParam given(sample);
    EXPECT_TRUE(given.InUse());
    EXPECT_TRUE(given.Value() == sample);
    given.SetInUse(false);
    EXPECT_TRUE(given.Value() == V{}) << "off reads the type's default, not what is stored";
    given.SetInUse(true);
    EXPECT_TRUE(given.Value() == sample);
    // Of the three reads of this holder, just the middle one happened while it was off, hence one
    // warning.
    EXPECT_EQ(this->log.Count(warning), 1);
}

TEST(OptionalValue, AFreshIntReadsZeroWithOneWarningAndNoneOnceInUse) {
    engine::LogCapture log;
    OptionalInt fresh;
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning), std::vector<std::string>{"OptionalInt: NOT in use!"});
    log.Clear();
    fresh.SetInUse(true);
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_TRUE(log.Lines().empty());
}

// The typed test refuses a write over a default; this one refuses it over a real value. 2.5 is
// stored, 7 is turned away while off, and switching on again brings back 2.5.
TEST(OptionalValue, AWriteWhileOffKeepsTheStoredValue) {
    engine::LogCapture log;
    OptionalFloat speed(2.5f);
    speed.SetInUse(false);
    speed.SetValue(7.0f);
    EXPECT_EQ(log.Count("OptionalFloat: NOT in use!"), 1);
    speed.SetInUse(true);
    EXPECT_EQ(speed.Value(), 2.5f);
}

TEST(OptionalValue, LayerMaskFromAPlainInteger) {
    // 0b1010 sets bits 1 and 3, so layer 0 must be absent. Building from a value also turns the
    // flag on.
    OptionalLayerMask mask(0b1010);
    EXPECT_TRUE(mask.InUse());
    EXPECT_TRUE(mask.Value().Contains(1));
    EXPECT_TRUE(mask.Value().Contains(3));
    EXPECT_FALSE(mask.Value().Contains(0));
}

// An optional that is off while holding `stored` (the setter refuses while off).
template <typename T, typename V>
T OffHolding(const V& stored) {
    // The order matters: the value goes in through the constructor, which leaves the holder in
    // use, and the flag is dropped afterwards.
    T holder(stored);
    holder.SetInUse(false);
    return holder;
}

template <typename T>
bool Eq(const T& a, const T& b) {
    // ValueIsEquals takes a pointer, and a temporary has no address to take directly. Binding it
    // to a reference first lets the table below compare holders built in place; they live until
    // the call returns.
    return a.ValueIsEquals(&b);
}

TEST(OptionalValueEquality, FollowsTheFlagsFirstThenTheValues) {
    // Must come before the table, because the comparisons run while its rows are being
    // initialised, not in the loop.
    engine::LogCapture log;
    const auto shared = std::make_shared<const engine::Sprite>();
    // Built the same way as the first sprite but at another address, to show that sprites compare
    // by identity and not by content.
    const auto twin = std::make_shared<const engine::Sprite>();
    const OptionalInt one(1);
    // A named object, since the static overload needs an address. A holder that is off still
    // counts as a value there, so it does not equal null.
    const OptionalInt off;
    struct Case {
        const char* what;
        bool equal;
        bool expected;
    };
    // The flags settle a row before the values do: 1 and 2 are equal when both holders are off,
    // while 3 and 3 differ when only one is on. The nextafter row uses the very next float above
    // 0.1, so even a tiny tolerance in the comparison would fail it.
    const Case cases[] = {
        {"both off, different stored values", Eq(OffHolding<OptionalInt>(1), OffHolding<OptionalInt>(2)), true},
        {"on against off, same stored value", Eq(OptionalInt(3), OffHolding<OptionalInt>(3)), false},
        {"off against on", Eq(OffHolding<OptionalInt>(3), OptionalInt(3)), false},
        {"both on, same", Eq(OptionalInt(3), OptionalInt(3)), true},
        {"both on, different", Eq(OptionalInt(3), OptionalInt(4)), false},
        {"against null", one.ValueIsEquals(nullptr), false},
        {"floats exactly", Eq(OptionalFloat(0.1f), OptionalFloat(0.1f)), true},
        {"floats one step apart", Eq(OptionalFloat(0.1f), OptionalFloat(std::nextafter(0.1f, 1.0f))), false},
        {"vectors differing in z", Eq(OptionalVector3({1, 2, 3}), OptionalVector3({1, 2, 3.5f})), false},
        {"colours differing in alpha", Eq(OptionalColor({1, 1, 1, 1}), OptionalColor({1, 1, 1, 0})), false},
        {"rectangles differing in height", Eq(OptionalRect({0, 0, 1, 1}), OptionalRect({0, 0, 1, 2})), false},
        {"rectangles alike", Eq(OptionalRect({0, 0, 1, 1}), OptionalRect({0, 0, 1, 1})), true},
        {"masks alike", Eq(OptionalLayerMask(6), OptionalLayerMask(engine::LayerMask(6))), true},
        {"masks differing", Eq(OptionalLayerMask(6), OptionalLayerMask(7)), false},
        {"strings both null", Eq(OptionalString(std::nullopt), OptionalString(std::nullopt)), true},
        {"string null against empty", Eq(OptionalString(std::nullopt), OptionalString("")), false},
        {"string empty against null", Eq(OptionalString(""), OptionalString(std::nullopt)), false},
        {"strings of the same text", Eq(OptionalString("a"), OptionalString("a")), true},
        {"strings of different text", Eq(OptionalString("a"), OptionalString("b")), false},
        {"sprites both null", Eq(OptionalSprite(nullptr), OptionalSprite(nullptr)), true},
        {"sprite against null", Eq(OptionalSprite(shared), OptionalSprite(nullptr)), false},
        {"the same sprite", Eq(OptionalSprite(shared), OptionalSprite(shared)), true},
        {"two alike sprites", Eq(OptionalSprite(shared), OptionalSprite(twin)), false},
        {"static: null and null", OptionalInt::ValueIsEquals(nullptr, nullptr), true},
        {"static: null and a value", OptionalInt::ValueIsEquals(nullptr, &one), false},
        {"static: null and one that is off", OptionalInt::ValueIsEquals(nullptr, &off), false},
        {"static: a value and null", OptionalInt::ValueIsEquals(&one, nullptr), false},
        {"static: a value and itself", OptionalInt::ValueIsEquals(&one, &one), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.equal, c.expected) << c.what;
    // Value() warns on a holder that is off, so an empty log shows that equality reaches its
    // answer for such holders without going through the guarded read.
    EXPECT_TRUE(log.Lines().empty()) << "comparing reads nothing that is off";
}

// A value compared by its own rule: a derived optional may loosen exact equality.
class OptionalAngle : public OptionalValue<float> {
public:
    OptionalAngle() = default;
    explicit OptionalAngle(float degrees) : OptionalValue(degrees) {}

protected:
    // Replaces exact equality with equality modulo a full turn: 10 and 370 differ by 360, whose
    // remainder is 0, so they match; 10 and 20 leave 10 and do not. It reads through Value(), so
    // it relies on being called only while this holder is in use.
    [[nodiscard]] bool ValueNonNullIsEquals(const float& otherValue) const override {
        return std::fmod(std::fabs(Value() - otherValue), 360.0f) == 0.0f;
    }
};

TEST(OptionalValueEquality, ADerivedTypeComparesByItsOwnRule) {
    EXPECT_TRUE(Eq(OptionalAngle(10), OptionalAngle(370)));
    EXPECT_FALSE(Eq(OptionalAngle(10), OptionalAngle(20)));
    // By the angle rule 10 and 20 differ, so a true result here means the flags decided before the
    // override had a say.
    EXPECT_TRUE(Eq(OffHolding<OptionalAngle>(10.0f), OffHolding<OptionalAngle>(20.0f)));
}

TEST(ValueText, OptionalsShowTheirStoredValueAndRangesBothEnds) {
    const auto sprite = std::make_shared<engine::Sprite>();
    // The sprite is made non-const so it can be named here; the name is what the holder prints for
    // it.
    sprite->name = "coin";
    RangeInt backwards(5, 1);
    EXPECT_EQ(backwards.from, 5) << "a range is kept as given, from above to";
    EXPECT_EQ(backwards.to, 1);
    struct Case {
        std::string text;
        const char* expected;
    };
    // The row that is off expects 2.5, where Value() would give 0: ToString() shows the stored
    // value past the guard. A mask prints as a signed number, so all bits set reads -1.
    const Case cases[] = {
        {OptionalInt(5).ToString(), "InUse: true, Value: 5"},
        {OffHolding<OptionalFloat>(2.5f).ToString(), "InUse: false, Value: 2.5"},
        {OptionalString().ToString(), "InUse: false, Value: null"},
        {OptionalString("").ToString(), "InUse: true, Value: "},
        {OptionalVector2({1, -2}).ToString(), "InUse: true, Value: (1, -2)"},
        {OptionalVector3({0.5f, 0, 3}).ToString(), "InUse: true, Value: (0.5, 0, 3)"},
        {OptionalColor({1, 0.5f, 0, 1}).ToString(), "InUse: true, Value: RGBA(1, 0.5, 0, 1)"},
        {OptionalRect({1, 2, 30, 40}).ToString(), "InUse: true, Value: (x:1, y:2, width:30, height:40)"},
        {OptionalLayerMask(-1).ToString(), "InUse: true, Value: -1"},
        {OptionalSprite(sprite).ToString(), "InUse: true, Value: coin"},
        {OptionalSprite().ToString(), "InUse: false, Value: null"},
        {backwards.ToString(), "(5 <-> 1)"},
        {RangeFloat(0.25f, -2).ToString(), "(0.25 <-> -2)"},
        {RangeVector2({0, 1}, {2, 3}).ToString(), "((0, 1) <-> (2, 3))"},
        {RangeVector3({0, 1, 2}, {3, 4, 5}).ToString(), "((0, 1, 2) <-> (3, 4, 5))"},
        {RangeColor({0, 0, 0, 1}, {1, 1, 1, 0}).ToString(), "(RGBA(0, 0, 0, 1) <-> RGBA(1, 1, 1, 0))"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// A settings record that declares the holders as fields.
struct ShowTuning {
    OptionalFloat leadIn;
    OptionalString title;
    OptionalLayerMask hitLayers;
    // Starts in use and opaque white, unlike the other optionals here, so a file that only
    // switches it off can be seen to leave the colour alone.
    OptionalColor tint{glm::vec4(1)};
    OptionalSprite badge;
    // Non-zero defaults, so the tests can tell a range left alone from one reset to zero.
    RangeInt coins{1, 3};
    RangeVector3 drift;
    std::vector<RangeFloat> pauses;
};

}  // namespace

// A specialization has to stand in a namespace enclosing engine::RecordFields, so the unnamed
// namespace is closed before it and reopened after. It must also appear before the first Fill() of
// a ShowTuning.
template <>
struct engine::RecordFields<ShowTuning> {
    // Each entry ties a JSON key to a member. The keys also form the paths in error messages, such
    // as /leadIn/inUse, so renaming one changes both the file format and the expected texts below.
    static constexpr auto fields = std::tuple{
        engine::RecordField{"leadIn", &ShowTuning::leadIn},       engine::RecordField{"title", &ShowTuning::title},
        engine::RecordField{"hitLayers", &ShowTuning::hitLayers}, engine::RecordField{"tint", &ShowTuning::tint},
        engine::RecordField{"badge", &ShowTuning::badge},         engine::RecordField{"coins", &ShowTuning::coins},
        engine::RecordField{"drift", &ShowTuning::drift},         engine::RecordField{"pauses", &ShowTuning::pauses}};
};

namespace {

TEST(OptionalRangeFields, ASettingsRecordReadsThemFromItsFile) {
    engine::LogCapture log;
    // Covers full and partial input: tint leaves out its value and drift its from end, and both
    // keep their defaults. A whole number is accepted for the float leadIn, and title is in use
    // while holding null.
    const engine::SettingsAsset asset(nlohmann::json::parse(R"({
        "leadIn": {"inUse": true, "value": 3},
        "title": {"inUse": true, "value": null},
        "hitLayers": {"inUse": true, "value": 4294967295},
        "tint": {"inUse": false},
        "badge": {"inUse": true, "value": ""},
        "coins": {"from": 9, "to": 2},
        "drift": {"to": [0, 1, 0]},
        "pauses": [{"from": 0.5, "to": 1}, {"from": 2, "to": 2}]
    })"),
                                      "tuning.asset.json");
    ShowTuning tuning;
    ASSERT_TRUE(asset.Fill(tuning));
    // Checked before any holder is read, so a warning from a guarded read cannot be mistaken for
    // one from loading.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(tuning.leadIn.Value(), 3.0f);
    EXPECT_TRUE(tuning.title.InUse());
    EXPECT_EQ(tuning.title.Value(), std::nullopt);
    // 4294967295 is 2^32 - 1, all 32 bits set, which is -1 in the signed field.
    EXPECT_EQ(tuning.hitLayers.Value().value, -1) << "all 32 layers";
    EXPECT_FALSE(tuning.tint.InUse());
    // Read as text because the holder is off: Value() would return the type's default and hide the
    // white that is still stored.
    EXPECT_EQ(tuning.tint.ToString(), "InUse: false, Value: RGBA(1, 1, 1, 1)") << "the value left out stays";
    EXPECT_TRUE(tuning.badge.InUse());
    EXPECT_EQ(tuning.badge.Value(), nullptr);
    EXPECT_EQ(tuning.coins.from, 9);
    EXPECT_EQ(tuning.coins.to, 2);
    EXPECT_EQ(tuning.drift.from, glm::vec3(0));
    EXPECT_EQ(tuning.drift.to, glm::vec3(0, 1, 0));
    // An ASSERT, since the next line indexes the vector.
    ASSERT_EQ(tuning.pauses.size(), 2u);
    EXPECT_EQ(tuning.pauses[0].ToString(), "(0.5 <-> 1)");
}

TEST(OptionalRangeFields, ABadMemberIsOneLineAndKeepsItsDefault) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each row breaks one member and expects the file name, the path to that member and the
    // reason. 4294967296 is 2^32, one above the largest mask accepted in the previous test.
    const Case cases[] = {
        {R"({"leadIn": {"inUse": "yes", "value": 3}})",
         "t.asset.json: /leadIn/inUse: expected true or false, got \"yes\""},
        {R"({"leadIn": 3})", "t.asset.json: /leadIn: expected an object, got 3"},
        {R"({"leadIn": {"inUse": true, "valu": 3}})", "t.asset.json: /leadIn/valu: unknown field 'valu'"},
        {R"({"hitLayers": {"inUse": true, "value": 4294967296}})",
         "t.asset.json: /hitLayers/value: 4294967296 is not a 32-bit layer mask"},
        {R"({"coins": {"from": 1.5}})", "t.asset.json: /coins/from: expected an integer, got 1.5"},
        {R"({"drift": {"from": [1, 2]}})", "t.asset.json: /drift/from: expected [x, y, z], got [1,2]"},
    };
    for (const Case& c : cases) {
        // The capture and the record are new for each row, so neither errors nor values carry over
        // from the one before.
        engine::LogCapture log;
        const engine::SettingsAsset asset(nlohmann::json::parse(c.json), "t.asset.json");
        ShowTuning tuning;
        EXPECT_FALSE(asset.Fill(tuning)) << c.json;
        EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{c.error}) << c.json;
        // These checks run for every row, including the one that breaks the field they look at.
        // With the misspelt "valu", inUse was a valid true and still leadIn stays off: a holder
        // with one bad member is left whole at its default, not half applied.
        EXPECT_FALSE(tuning.leadIn.InUse()) << c.json;
        EXPECT_EQ(tuning.hitLayers.ToString(), "InUse: false, Value: 0") << c.json;
        EXPECT_EQ(tuning.coins.ToString(), "(1 <-> 3)") << c.json;
        EXPECT_EQ(tuning.drift.ToString(), "((0, 0, 0) <-> (0, 0, 0))") << c.json;
    }
}

// A component with holder fields, set from a template file and copied with its object.
class RangeSpotlight : public engine::Component {
public:
    OptionalFloat intensity;
    RangeColor fade;
};

TEST(OptionalRangeFields, AComponentSetsThemFromItsFileAndCopiesKeepThem) {
    // Registration comes before the template is parsed, because the file names the component by
    // this string and not by its C++ class. The string and the "type" in the JSON must match.
    engine::ComponentFields<RangeSpotlight>("OptionalRangeSpotlight")
        .Field("intensity", &RangeSpotlight::intensity)
        .Field("fade", &RangeSpotlight::fade);
    // Declared first among the locals, so it is destroyed last, after the template and the
    // capture.
    engine::Engine engine;
    engine::LogCapture log;
    // The two ends of the range use the two colour forms a file may hold, a hex string with alpha
    // and an array of four numbers.
    const auto prefab = engine::Template::FromJson(nlohmann::json::parse(R"({"objects": [
        {"id": "light", "name": "Light", "components": [{"type": "OptionalRangeSpotlight", "fields": {
            "intensity": {"inUse": true, "value": 0.75},
            "fade": {"from": "#FF000080", "to": [0, 0, 1, 1]}}}]}]})"),
                                                   "light.template.json");
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
    engine::SceneObject& copy = prefab->Instantiate();
    const auto* light = copy.GetComponent<RangeSpotlight>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->intensity.ToString(), "InUse: true, Value: 0.75");
    EXPECT_EQ(light->fade.from.r, 1.0f);
    // The hex alpha 80 is 128 of 255, about 0.502, which a float cannot hold exactly, hence the
    // tolerance. Red is FF, 255 of 255, and comes out as exactly 1.
    EXPECT_NEAR(light->fade.from.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(light->fade.to, glm::vec4(0, 0, 1, 1));
}

}  // namespace
