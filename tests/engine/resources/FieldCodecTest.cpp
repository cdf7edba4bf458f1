/*
 * Checks how values in a JSON file become component fields, and how a bad value is reported. A
 * component with fields of many kinds is registered, a small document of two objects is built
 * around the values under test, and Template::FromJson either yields a template whose root holds
 * them or returns null and logs an error with the path to the spot. References are followed
 * further, into a copy made from the template. Registration is shared by the whole process and has
 * to come before a document is read, so the fixture and the parameterized test both run it first.
 */
#include "engine/resources/FieldCodec.h"

#include "TestComponents.h"
#include "engine/resources/ComponentFields.h"
#include "engine/resources/Template.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include <glm/gtc/epsilon.hpp>

using namespace engine;

namespace {

// The gap between the values tells a number from a position in the list: 3 in a file has to mean
// Happy, although Happy is the second name.
enum class Mood { Calm = 0, Happy = 3 };
// Has no EnumNames, so a file can give it as a number but not by name.
enum class Plain { Zero, One, Two };

struct Point {
    int x = 0;
    int y = 0;
    std::string label = "none";
};

// A record that holds references: copies must remap it like any reference field.
struct Route {
    // Remapping has to pass through both the record and the list to reach these handles.
    std::vector<Ref<SceneObject>> stops;
    Point start;
};

}  // namespace

template <>
struct engine::EnumNames<Mood> {
    // With names listed, a file may write either the name or the number. The same list makes up
    // the message for an unknown name: 'Sad' is none of Calm, Happy.
    static constexpr std::array values{std::pair{Mood::Calm, "Calm"}, std::pair{Mood::Happy, "Happy"}};
};
template <>
struct engine::RecordFields<Point> {
    // A key that is not listed here is an error in a file, as the bad case with `z` shows.
    static constexpr auto fields =
        std::tuple{RecordField{"x", &Point::x}, RecordField{"y", &Point::y}, RecordField{"label", &Point::label}};
};
template <>
struct engine::RecordFields<Route> {
    static constexpr auto fields = std::tuple{RecordField{"stops", &Route::stops}, RecordField{"start", &Route::start}};
};

namespace {

// Holds the fields that the good and bad cases fill from JSON. The initial values matter: a case
// reads into a fresh component, and what its file does not mention must still be at the default.
class Everything : public Component {
public:
    bool flag = false;
    int count = 0;
    std::uint8_t small = 0;
    float ratio = 0;
    double precise = 0;
    std::string text;
    Mood mood = Mood::Calm;
    Plain plain = Plain::Zero;
    glm::vec2 v2{0};
    glm::vec3 v3{0};
    glm::vec4 colour{0};
    // glm takes w first, so this is the identity rotation.
    glm::quat turn{1, 0, 0, 0};
    std::vector<int> numbers;
    std::optional<float> maybe;
    std::map<std::string, int> table;
    Point point;
    std::vector<Point> points;
    Route route;
    Ref<Component> any;

    // The counter tells a value set through this method from one written straight into the member,
    // and it gives away a second call.
    void SetAlpha(float value) {
        m_alpha = value;
        ++alphaSets;
    }
    [[nodiscard]] float Alpha() const { return m_alpha; }
    int alphaSets = 0;

private:
    float m_alpha = 1.0f;
};

// Abstract, so it can be registered for its fields but not created from a file.
class Shape : public Component {
public:
    [[nodiscard]] virtual int Sides() const = 0;
    int size = 1;
};

class Square : public Shape {
public:
    [[nodiscard]] int Sides() const override { return 4; }
    std::string fill;
};

// Runs before each test of this suite, many times in one process, so registering the same class
// again must change nothing. Shape comes before Square, which takes over its fields through
// Inherit.
void RegisterEverything() {
    ComponentFields<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("small", &Everything::small)
        .Field("ratio", &Everything::ratio)
        .Field("precise", &Everything::precise)
        .Field("text", &Everything::text)
        .Field("mood", &Everything::mood)
        .Field("plain", &Everything::plain)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("colour", &Everything::colour)
        .Field("turn", &Everything::turn)
        .Field("numbers", &Everything::numbers)
        .Field("maybe", &Everything::maybe)
        .Field("table", &Everything::table)
        .Field("point", &Everything::point)
        .Field("points", &Everything::points)
        .Field("route", &Everything::route)
        .Field("any", &Everything::any)
        .Property("alpha", &Everything::SetAlpha, &Everything::Alpha);
    ComponentFields<Shape>("Shape").Field("size", &Shape::size);
    ComponentFields<Square>("Square").Inherit<Shape>().Field("fill", &Square::fill);
}

// One root object "root" with one child "child", the root carrying one component of `type` with `fields`.
nlohmann::json Document(const std::string& type, const nlohmann::json& fields) {
    // nlohmann reads nested braces by their shape: a list made up of pairs that start with a
    // string becomes an object, other lists become arrays. The extra braces around a component are
    // what makes `components` an array of one object. The child carries a Probe, so that
    // references have a component to point to.
    return {{"objects",
             {{{"id", "root"}, {"name", "Root"}, {"components", {{{"type", type}, {"fields", fields}}}}},
              {{"id", "child"}, {"name", "Child"}, {"parent", "root"}, {"components", {{{"type", "Probe"}}}}}}}};
}

struct FieldCodecs : ::testing::Test {
    // The members are built before this body runs, so the engine already exists when the types are
    // registered.
    FieldCodecs() { RegisterEverything(); }
    restest::FixtureRoot root;
    Engine engine;
};

}  // namespace

namespace {

// One field as a file writes it, and what the component holds once it is read.
struct GoodValue {
    const char* field;
    const char* json;
    // Gets the template's root as well, so a case can look up the object a reference should point
    // to.
    std::function<void(const Everything&, const SceneObject& root)> check;
};

}  // namespace

TEST_F(FieldCodecs, ReadEveryBuiltInType) {
    // A field may appear more than once to cover its different spellings, such as mood by name and
    // by number, or colour as hex text and as a list.
    const GoodValue cases[] = {
        {"flag", "true", [](const Everything& e, const SceneObject&) { EXPECT_TRUE(e.flag); }},
        {"count", "-12", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.count, -12); }},
        {"small", "255", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.small, 255); }},
        {"ratio", "0.25", [](const Everything& e, const SceneObject&) { EXPECT_FLOAT_EQ(e.ratio, 0.25f); }},
        {"precise", "1e-9", [](const Everything& e, const SceneObject&) { EXPECT_DOUBLE_EQ(e.precise, 1e-9); }},
        {"text", R"("hello")", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.text, "hello"); }},
        {"mood", R"("Happy")", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.mood, Mood::Happy); }},
        {"mood", "3", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.mood, Mood::Happy); }},
        {"plain", "2", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.plain, Plain::Two); }},
        {"v2", "[1, 2]", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.v2, glm::vec2(1, 2)); }},
        {"v3", "[1, 2, 3]", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.v3, glm::vec3(1, 2, 3)); }},
        {"colour", R"("#FF800040")",
         [](const Everything& e, const SceneObject&) {
             // Each pair of hex digits is a channel out of 255: FF is 1, 80 is 128 / 255, 00 is 0
             // and 40 is 64 / 255. The tolerance allows for rounding in the float division.
             EXPECT_TRUE(glm::all(glm::epsilonEqual(e.colour, glm::vec4(1, 128 / 255.0f, 0, 64 / 255.0f), 1e-6f)));
         }},
        {"colour", "[0.1, 0.2, 0.3, 0.4]",
         [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.colour, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f)); }},
        {"turn", "[0, 90, 0]",
         [](const Everything& e, const SceneObject&) {
             // The three numbers are Euler angles in degrees. The rotation is checked by what it
             // does to a vector, since q and -q stand for the same rotation and comparing their
             // components could fail.
             EXPECT_TRUE(glm::all(glm::epsilonEqual(e.turn * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), 1e-5f)))
                 << "90 degrees about Y turns forward to the right";
         }},
        {"numbers", "[3, 1, 2]",
         [](const Everything& e, const SceneObject&) {
             EXPECT_EQ(e.numbers, (std::vector<int>{3, 1, 2}));
         }},
        {"maybe", "1.5", [](const Everything& e, const SceneObject&) { EXPECT_EQ(e.maybe, 1.5f); }},
        {"maybe", "null", [](const Everything& e, const SceneObject&) { EXPECT_FALSE(e.maybe.has_value()); }},
        {"table", R"({"a": 1, "b": 2})",
         [](const Everything& e, const SceneObject&) {
             EXPECT_EQ(e.table, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
         }},
        {"point", R"({"x": 4, "label": "p"})",
         [](const Everything& e, const SceneObject&) {
             EXPECT_EQ(e.point.x, 4);
             EXPECT_EQ(e.point.y, 0) << "members the file leaves out keep their value";
             EXPECT_EQ(e.point.label, "p");
         }},
        {"points", R"([{"y": 1}, {"x": 2, "y": 3}])",
         [](const Everything& e, const SceneObject&) {
             ASSERT_EQ(e.points.size(), 2u);
             EXPECT_EQ(e.points[0].y, 1);
             EXPECT_EQ(e.points[1].x, 2);
             EXPECT_EQ(e.points[1].label, "none");
         }},
        {"route", R"({"stops": [{"ref": "child"}, {"ref": "root"}], "start": {"x": 9}})",
         [](const Everything& e, const SceneObject& root) {
             ASSERT_EQ(e.route.stops.size(), 2u);
             EXPECT_EQ(e.route.stops[0].get(), &root.GetNode().Find("Child")->Owner());
             EXPECT_EQ(e.route.stops[1].get(), &root);
             EXPECT_EQ(e.route.start.x, 9);
         }},
        {"route", R"({"stops": [null]})",
         [](const Everything& e, const SceneObject&) {
             ASSERT_EQ(e.route.stops.size(), 1u);
             // A null in the list keeps its place as an empty handle and is not skipped.
             EXPECT_FALSE(e.route.stops[0]);
         }},
        {"any", R"({"ref": "child", "component": "Probe"})",
         [](const Everything& e, const SceneObject& root) {
             EXPECT_EQ(e.any.get(), root.GetNode().Find("Child")->Owner().GetComponent<restest::Probe>());
         }},
        {"any", "null", [](const Everything& e, const SceneObject&) { EXPECT_FALSE(e.any); }},
        {"alpha", "0.5",
         [](const Everything& e, const SceneObject&) {
             EXPECT_FLOAT_EQ(e.Alpha(), 0.5f);
             EXPECT_EQ(e.alphaSets, 1) << "a property is set through its setter, once";
         }},
    };
    // Each case loads a template of its own, so no value is left over from the one before.
    for (const GoodValue& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << ": " << c.json);
        nlohmann::json fields;
        fields[c.field] = nlohmann::json::parse(c.json);
        const auto made = Template::FromJson(Document("Everything", fields), "inline");
        // A failed load is noted and the loop goes on, so one bad case does not hide those after
        // it; an ASSERT would end the whole test.
        if (!made) {
            ADD_FAILURE() << "the template did not load";
            continue;
        }
        const auto* e = made->Root()->GetComponent<Everything>();
        ASSERT_NE(e, nullptr);
        c.check(*e, *made->Root());
        // The setter must not run for a property the file does not mention, not even to write the
        // default value.
        if (std::string_view(c.field) != "alpha") {
            EXPECT_EQ(e->alphaSets, 0) << "a property the file leaves alone";
        }
    }
}

TEST_F(FieldCodecs, ReferencesInRecordsAndAnyComponentPointIntoEachCopy) {
    // The first reference sits in a list inside a record, and the second names no component type.
    // Both must end up at the child of the copy, not at the child of the template.
    const auto made = Template::FromJson(Document("Everything", nlohmann::json::parse(R"({
        "route": {"stops": [{"ref": "child"}]}, "any": {"ref": "child"}
    })")),
                                         "inline");
    ASSERT_NE(made, nullptr);
    SceneObject& copy = made->Instantiate();
    const auto& e = *copy.GetComponent<Everything>();
    SceneObject& child = copy.GetNode().Find("Child")->Owner();
    ASSERT_EQ(e.route.stops.size(), 1u);
    EXPECT_EQ(e.route.stops[0].get(), &child);
    EXPECT_EQ(e.any.get(), child.GetComponent<restest::Probe>()) << "without a type name: the object's first component";
}

namespace {

struct BadValue {
    const char* field;
    const char* json;
    const char* line;  // after "inline: /objects/0/components/0/fields/"
};

// Does not derive from FieldCodecs, so its test registers the types and sets up the root and the
// engine for itself.
class BadValues : public ::testing::TestWithParam<BadValue> {};

}  // namespace

TEST_P(BadValues, AreOneErrorNamingWhere) {
    RegisterEverything();
    restest::FixtureRoot root;
    Engine engine;
    LogCapture log;
    const auto& param = GetParam();
    nlohmann::json fields;
    fields[param.field] = nlohmann::json::parse(param.json);
    // One bad field value fails the whole template; nothing half read comes back.
    EXPECT_EQ(Template::FromJson(Document("Everything", fields), "inline"), nullptr);
    // Comparing the whole list also fixes the number of lines. One `point` case has two bad
    // members, x and y, and the first alone is reported.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{std::string("inline: /objects/0/components/0/fields/") + param.line});
}

// The range cases lie just outside what the type can hold: 3000000000 is above the int maximum of
// 2147483647, and -1 is below 0 for an 8-bit unsigned field. The last argument builds test names
// from field and index, such as flag0 and count1, because gtest needs unique names and several
// fields occur more than once.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadValues,
    ::testing::Values(
        BadValue{"flag", "1", "flag: expected true or false, got 1"},
        BadValue{"count", "1.5", "count: expected an integer, got 1.5"},
        BadValue{"count", "3000000000", "count: 3000000000 is out of range"},
        BadValue{"small", "-1", "small: -1 is out of range"},
        BadValue{"ratio", "\"half\"", "ratio: expected a number, got \"half\""},
        BadValue{"mood", "\"Sad\"", "mood: 'Sad' is none of Calm, Happy"},
        BadValue{"plain", "\"One\"", "plain: expected a number, got \"One\""},
        BadValue{"v2", "[1, 2, 3]", "v2: expected [x, y], got [1,2,3]"},
        BadValue{"colour", "\"#12345\"", "colour: expected \"#RRGGBB\" or \"#RRGGBBAA\", got \"#12345\""},
        BadValue{"colour", "\"#GG0000\"", "colour: expected \"#RRGGBB\" or \"#RRGGBBAA\", got \"#GG0000\""},
        BadValue{"numbers", "[1, \"two\"]", "numbers/1: expected an integer, got \"two\""},
        BadValue{"table", "{\"a\": true}", "table/a: expected an integer, got true"},
        BadValue{"point", "{\"z\": 1}", "point/z: unknown field 'z'"},
        BadValue{"point", "{\"x\": \"a\", \"y\": \"b\"}", "point/x: expected an integer, got \"a\""},
        BadValue{"route", "{\"stops\": [{\"ref\": \"ghost\"}]}", "route/stops/0: no object 'ghost' in this file"},
        BadValue{
            "any", "{\"id\": \"child\"}",
            "any: expected {\"ref\": \"id\"} or {\"ref\": \"id\", \"component\": \"Type\"}, got {\"id\":\"child\"}"},
        BadValue{"any", "{\"ref\": \"child\", \"component\": \"Nope\"}",
                 "any/component: unknown component type 'Nope'"},
        BadValue{"any", "{\"ref\": \"child\", \"component\": \"Linker\"}",
                 "any: object 'child' has no component 'Linker'"},
        BadValue{"alpha", "\"opaque\"", "alpha: expected a number, got \"opaque\""}),
    [](const auto& info) { return std::string(info.param.field) + std::to_string(info.index); });

TEST_F(FieldCodecs, DerivedTypesInheritFieldsAndAbstractOnesCannotBeAdded) {
    // `size` belongs to Shape and `fill` to Square, so the document can use both as if they were
    // fields of one type.
    const auto square = Template::FromJson(Document("Square", {{"size", 3}, {"fill", "red"}}), "inline");
    ASSERT_NE(square, nullptr);
    const auto* s = square->Root()->GetComponent<Square>();
    EXPECT_EQ(s->size, 3);
    EXPECT_EQ(s->fill, "red");

    LogCapture log;
    // Shape is a known name, so the error is about adding it and not about an unknown type.
    EXPECT_EQ(Template::FromJson(Document("Shape", nlohmann::json::object()), "inline"), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  "inline: /objects/0/components/0/type: component type 'Shape' cannot be added from a file"});
}

TEST_F(FieldCodecs, RegisteringAgainIsHarmless) {
    // Taken before the second registration; the fixture has already run the first.
    const size_t fields = ComponentRegistry::Find("Everything")->fields.size();
    const size_t squareFields = ComponentRegistry::Find("Square")->fields.size();
    RegisterEverything();
    EXPECT_EQ(ComponentRegistry::Find("Everything")->fields.size(), fields);
    EXPECT_EQ(ComponentRegistry::Find("Square")->fields.size(), squareFields);
    // `size` from Shape and `fill` of its own. An Inherit that added the field again on the second
    // run would give more.
    EXPECT_EQ(squareFields, 2u);

    // A name taken by another class keeps its first owner.
    LogCapture log;
    // Square tries to take a name that belongs to Everything. The attempt is logged once, and the
    // chained Field call must not slip `fill` into Everything's list, which the count at the end
    // confirms.
    ComponentFields<Square>("Everything").Field("fill", &Square::fill);
    EXPECT_EQ(log.Count("component type name 'Everything' is already registered for another class"), 1);
    EXPECT_EQ(ComponentRegistry::Find("Everything")->type, std::type_index(typeid(Everything)));
    EXPECT_EQ(ComponentRegistry::Find("Everything")->fields.size(), fields);
}
