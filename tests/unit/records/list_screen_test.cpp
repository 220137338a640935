// The list mechanics on a screen of their own whose record lives in memory: overlapping reloads, a search
// during a reload's pause, the legacy import's slots, and the question before unsaved changes go.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/app.h"
#include "backends/common/paths.h"
#include "backends/sim/sim_app.h"
#include "runtime/animator.h"
#include "platform/settings.h"
#include "records/list_screen.h"

namespace quorane {
namespace {

constexpr LegacyKey kLegacyKeys[] = {{"Item", ""}, {"Extra[", "]"}};

const ListScreenSetup kFixture = {
    .root = "itens",
    .index = "idItem",
    .box = "boxItem",
    .legacyCount = "qtdItem",
    .legacyKeys = kLegacyKeys,
    .legacyToast = "Itens resgatados",
    .deleteQuestion = "Apagar?",
};

// Entries are plain texts; "the file" is a list kept in memory, written and read whole.
class FixtureList final : public ListScreen {
    QUORANE_BEHAVIOUR(FixtureList)
public:
    FixtureList() : ListScreen(kFixture) {}
    // Stands for the file: no value means that none was written yet, which is what recordExists
    // reports.
    std::optional<std::vector<std::string>> stored;
    std::vector<std::string> list;
    int writes = 0;
    Element* Campo = nullptr;

    void describe(Reflect& r) override {
        ListScreen::describe(r);
        r.field("Campo", Campo);
    }
    void openDetail() {
        SetAba(1);
        detailOpened();
    }

protected:
    bool recordExists() const override { return stored.has_value(); }
    void readListLater() override { list = *stored; }
    bool listRead() const override { return true; }
    Result<void> writeList() override {
        stored = list;
        ++writes;
        return {};
    }
    std::size_t entryCount() const override { return list.size(); }
    nlohmann::json rootJson() const override { return list; }
    void fillBox(Element& box, std::size_t i) override { box.setText(list[i]); }
    std::vector<std::string> searchedFields(std::size_t i) const override { return {list[i]}; }
    void importSlot(const LegacySlot& slot) override { list.push_back(slot.text("Item") + slot.text("Extra[")); }
    std::vector<std::string> detailState() const override { return {Campo ? Campo->text() : ""}; }
};

// The least a list screen needs here: the class on an element, the two tabs, the search field
// whose change calls CheckPesquisa, and the box template kept under an inactive parent. The theme
// and the `use` templates are not defined in this text and come from the app's scene folder.
constexpr const char* kScene = R"(<scene name="Fixture" controller="FixtureList">
  <include src="_theme"/>
  <el name="C"><behaviour class="FixtureList"/></el>
  <el name="Abas"><animator><int name="Aba"/></animator><el name="T0"/><el name="T1"/></el>
  <el name="Search" input="true" on-change="CheckPesquisa"/>
  <el name="Campo" input="true"/>
  <el name="parent" layout="column"/>
  <el name="noData" active="false"/>
  <el name="LoadAnim"><animator><bool name="Load"/></animator></el>
  <el name="Templates" active="false"><el name="boxItem" w="100" h="50" text=""/></el>
  <use template="no-result"/>
  <use template="confirm"/>
  <use template="toast"/>
  <use template="transition"/>
</scene>)";

class ListScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorane-list-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        std::filesystem::create_directories(dir_ + "/scenes");
        std::ofstream(dir_ + "/scenes/Fixture.xml") << kScene;
        registerAppBehaviours(registry_);
        registry_.add<FixtureList>();
        backend::SimOptions o;
        o.dataDir = dir_ + "/data";  // its lock file beside it, inside the scratch folder
        o.sceneDirs = {dir_ + "/scenes", backend::scenesDir()};
        device_ = std::make_unique<backend::SimDevice>(o);
    }
    void TearDown() override {
        device_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FixtureList& open() {
        EXPECT_TRUE(device_->start(registry_, "Fixture").ok());
        return screen();
    }
    FixtureList& screen() { return *dynamic_cast<FixtureList*>(device_->player()->controller()); }
    void run(double seconds) {
        for (long i = 0, n = std::lround(seconds * 60); i < n; ++i) device_->frame(1.f / 60);
    }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (auto& c : screen().boxes().parentBoxes->children)
            if (!c->destroyed) out.push_back(c->active() ? c->text() : "(" + c->text() + ")");
        return out;
    }
    platform::Settings& settings() { return *device_->settings; }

    std::string dir_;
    BehaviourRegistry registry_;
    std::unique_ptr<backend::SimDevice> device_;
};

// Two saves within one pause: the list is built once, from the list read last.
TEST_F(ListScreenTest, OverlappingReloadsShowEachEntryOnce) {
    // The saves come at 0 and 0.5 s. At 1.1 s the second reload is still 0.6 s old, so nothing may
    // show yet; at 1.6 s both are over.
    FixtureList& s = open();
    s.list = {"a", "b"};
    s.Save();
    run(0.5);
    s.list.push_back("c");
    s.Save();
    run(0.6);  // the first reload's pause is over, the second's is not
    EXPECT_TRUE(shown().empty());
    run(0.5);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b", "c"}));
    // The loading animation must also have ended, although two reloads started it.
    EXPECT_FALSE(animatorOf(s.LoadAnim).getBool("Load"));
}

// A search typed while the boxes are gone touches nothing; the rebuilt list shows every box, and the next
// search applies to them.
TEST_F(ListScreenTest, SearchDuringThePauseDoesNotFail) {
    FixtureList& s = open();
    s.list = {"Mariana", "ANA", "José"};
    s.Save();
    device_->player()->changeInput(*s.boxes().Search, "ana");
    EXPECT_TRUE(shown().empty());
    run(1.1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Mariana", "ANA", "José"}));
    s.CheckPesquisa();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Mariana", "ANA", "(José)"}));
    EXPECT_FALSE(s.boxes().noResult->active());
}

TEST_F(ListScreenTest, LegacySlots) {
    struct Case {
        const char* what;
        int count;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::string> imported;
        std::vector<std::string> kept;  // besides "Outra"
    } cases[] = {
        {"slots 0 and 2 of count 2", 2, {{"Item0", "x"}, {"Extra[0]", "1"}, {"Extra[1]", "y"}, {"Item2", "z"}},
         {"x1", "z"}, {}},
        {"count 0 imports slot 0", 0, {{"Item0", "x"}, {"Item1", "not read"}}, {"x"}, {"Item1"}},
        {"a negative count imports nothing", -1, {{"Item0", "x"}}, {}, {"Item0"}},
        {"a count far beyond the keys", 2147483647, {{"Item0", "x"}, {"Item12", "w"}}, {"x", "w"}, {}},
        {"keys that only look like slots", 5, {{"Item01", "x"}, {"Item-1", "y"}, {"Item3", "z"}}, {"z"},
         {"Item-1", "Item01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_->settings->deleteAll();
        device_->settings->setInt("qtdItem", c.count);
        device_->settings->setString("Outra", "fica");
        for (auto& [k, v] : c.keys) device_->settings->setString(k, v);
        FixtureList& s = open();
        EXPECT_EQ(s.list, c.imported);
        EXPECT_EQ(s.writes, 1);
        EXPECT_EQ(s.toastAnim->child(1)->text(), "Itens resgatados");
        // The slots read and the count key are gone; keys beyond the count, and keys of no slot, stay.
        std::vector<std::string> left;
        for (const auto& e : settings().entries())
            if (e.key != "Outra") left.push_back(e.key);
        EXPECT_EQ(left, c.kept);
        EXPECT_TRUE(settings().hasKey("Outra"));
    }
}

// The back control asks before what was typed is dropped; unchanged, it goes straight back.
TEST_F(ListScreenTest, BackAsksOnlyWithUnsavedChanges) {
    FixtureList& s = open();
    s.openDetail();
    s.Voltar();
    EXPECT_EQ(animatorOf(s.Abas).getInteger("Aba"), 0);
    s.openDetail();
    s.Campo->setText("novo");
    s.Voltar();
    EXPECT_TRUE(animatorOf(s.question().painelConfirmar).getBool("Open"));
    EXPECT_EQ(animatorOf(s.Abas).getInteger("Aba"), 1);
    s.question().confirm();
    EXPECT_EQ(animatorOf(s.Abas).getInteger("Aba"), 0);
    EXPECT_FALSE(animatorOf(s.question().painelConfirmar).getBool("Open"));
}

}  // namespace
}  // namespace quorane
