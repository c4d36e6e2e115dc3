/*
 * Checks how a tree of UI elements becomes a numbered text listing for the model. ElementIds gives
 * each path an id and keeps it, and UITreeListing writes the lines with these ids. The tests go
 * from ids alone to single lines and then to whole trees, with a query or a line budget. Several
 * tests pass the same ElementIds to more than one render, because an id read in one listing has to
 * mean the same element in the next.
 */
#include "ElementIds.h"

#include <gtest/gtest.h>

namespace {

// The default frame gives the centre @5,5 seen in the expected lines; passing nullopt leaves the
// position out.
UINode elementNode(const QString &role, QList<int> path, const QString &title = {}, std::optional<QRectF> frame = QRectF(0, 0, 10, 10))
{
    UINode n;
    n.role = role;
    n.path = std::move(path);
    if (!title.isEmpty())
        n.title = title;
    n.frame = frame;
    return n;
}

// Passed to the listing as its text transform; upper case shows in the result that it was applied.
QString upper(const QString &text)
{
    return text.toUpper();
}

} // namespace

TEST(ElementIdsTest, IdsStayWithTheirPathsAndLookUpLoosely)
{
    ElementIds ids;
    EXPECT_EQ(ids.id({0}), "e1");
    EXPECT_EQ(ids.id({0, 2}), "e2");
    // Asking again for a known path returns its id and uses up no number.
    EXPECT_EQ(ids.id({0}), "e1");
    // Ids are looked up without regard to case and outer spaces; an unknown one gives no path.
    EXPECT_EQ(ids.path(" E2 "), QList<int>({0, 2}));
    EXPECT_FALSE(ids.path("e9"));
}

TEST(ElementIdsTest, LinesShowNameValueMarkersAndCentre)
{
    UINode field = elementNode("AXTextField", {1}, "姓名", QRectF(600, 340, 81.4, 24.4));
    field.value = "张三\n李四";
    field.placeholder = "请输入";
    field.focused = true;
    // The centre is cut to whole numbers: 600 + 81.4 / 2 = 640.7 becomes 640, and 340 + 24.4 / 2 =
    // 352.2 becomes 352. The line break in the value becomes a space, so that an element stays on
    // one line.
    EXPECT_EQ(UITreeListing::line(field, "e3", {}), "e3 TextField \"姓名\" = \"张三 李四\" 提示\"请输入\" [焦点] @640,352");

    UINode secure = elementNode("AXTextField", {2}, "密码");
    secure.subrole = "AXSecureTextField";
    secure.value = "hunter2";
    // Four dots stand for a value of seven characters, so neither the text nor its length shows.
    // An empty value gets no dots, which tells a filled field from an empty one.
    EXPECT_EQ(UITreeListing::line(secure, "e4", {}), "e4 SecureField \"密码\" = \"••••\" @5,5");
    secure.value = "";
    EXPECT_EQ(UITreeListing::line(secure, "e4", {}), "e4 SecureField \"密码\" @5,5");

    UINode box = elementNode("AXCheckBox", {3}, "同意");
    box.value = "2";
    box.enabled = false;
    // A checkbox value of "2" is listed as not checked.
    EXPECT_EQ(UITreeListing::line(box, "e5", {}), "e5 CheckBox \"同意\" [未选] [不可用] @5,5");

    UINode button = elementNode("AXButton", {4}, {}, std::nullopt);
    button.value = "确定";
    // A button's value is left out of its line, yet a query for it still finds the button.
    EXPECT_EQ(UITreeListing::line(button, "e6", {}), "e6 Button");
    EXPECT_TRUE(UITreeListing::matches(button, QString("确定")));

    UINode same = elementNode("AXTextField", {5}, {}, std::nullopt);
    same.placeholder = "搜索";
    // Without a title the placeholder serves as the name and is not repeated as a hint.
    EXPECT_EQ(UITreeListing::line(same, "e7", {}), "e7 TextField \"搜索\"");

    const QString eighty(80, u'字');
    EXPECT_EQ(UITreeListing::line(elementNode("AXStaticText", {6}, eighty, std::nullopt), "e8", {}), "e8 StaticText \"" + eighty + "\"");
    // Eighty characters are kept whole; the 81st is replaced by an ellipsis.
    EXPECT_EQ(UITreeListing::line(elementNode("AXStaticText", {6}, eighty + "多", std::nullopt), "e8", {}),
              "e8 StaticText \"" + eighty + "…\"");
    EXPECT_EQ(UITreeListing::line(elementNode("AXStaticText", {6}, "abc", std::nullopt), "e8", upper), "e8 StaticText \"ABC\"");
}

TEST(ElementIdsTest, RenderSkipsUnnamedGroupsFiltersByQueryAndKeepsIdsOverBudget)
{
    UINode root = elementNode("AXWindow", {}, "表单", QRectF(0, 0, 0, 0)); // the window passes even without size
    UINode group = elementNode("AXGroup", {0});
    UINode named = elementNode("AXGroup", {1}, "联系方式");
    // A frame without width keeps this button out of the listing.
    UINode hidden = elementNode("AXButton", {2}, "看不见", QRectF(0, 0, 0, 10));
    UINode emptyText = elementNode("AXStaticText", {3}, {}, std::nullopt);
    emptyText.value = "";
    group.children = {elementNode("AXButton", {0, 0}, "确定"), elementNode("AXTextField", {0, 1}, "电话")};
    named.children = {elementNode("AXTextField", {1, 0}, "邮箱")};
    root.children = {group, named, hidden, emptyText};
    // Deep nesting stops indenting after eight levels.
    UINode deep = elementNode("AXButton", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "深处");
    // Built from the inside out: path.mid(0, level) is the wrapper's own path, from nine indexes
    // down to {4}.
    for (int level = 9; level >= 1; --level) {
        UINode wrapper = elementNode("AXGroup", deep.path.mid(0, level), QStringLiteral("层%1").arg(level));
        wrapper.children = {deep};
        deep = wrapper;
    }
    root.children << deep;

    ElementIds ids;
    auto full = UITreeListing::render(root, std::nullopt, ids, 220, 12000, {});
    ASSERT_GE(full.lines.size(), 6);
    EXPECT_EQ(full.lines[0], "e1 Window \"表单\"");
    // The unnamed group has no line and adds no indent, so its button stands directly below the
    // window. The named group has a line and moves its field one level further in.
    EXPECT_EQ(full.lines[1], "  e2 Button \"确定\" @5,5");
    EXPECT_EQ(full.lines[3], "  e4 Group \"联系方式\"");
    EXPECT_EQ(full.lines[4], "    e5 TextField \"邮箱\" @5,5");
    // Sixteen spaces are eight levels of two, although the button lies deeper.
    EXPECT_TRUE(full.lines.last().startsWith(QString(16, u' ') + "e"));
    EXPECT_FALSE(full.lines.join('\n').contains("看不见"));
    EXPECT_EQ(full.omitted, 0);

    auto queried = UITreeListing::render(root, QString("邮箱"), ids, 220, 12000, {});
    // The field keeps the id from the full listing, and a match found by query is not indented.
    EXPECT_EQ(queried.lines, QStringList({"e5 TextField \"邮箱\" @5,5"}));

    // Over the line budget the rest is counted, but still numbered for later reads.
    ElementIds fresh;
    auto cut = UITreeListing::render(root, std::nullopt, fresh, 2, 12000, {});
    EXPECT_EQ(cut.lines.size(), 2);
    EXPECT_GT(cut.omitted, 0);
    // The field's line was cut, but its id already leads to its path.
    EXPECT_EQ(fresh.path("e5"), QList<int>({1, 0}));
    auto later = UITreeListing::render(root, QString("邮箱"), fresh, 220, 12000, {});
    EXPECT_EQ(later.lines, QStringList({"e5 TextField \"邮箱\" @5,5"}));
}

TEST(ElementIdsTest, ListingCutAtTheLineBudgetIsThePrefixOfTheWholeOne)
{
    // Named groups of buttons and a field a level deeper, one of them filled: past the budget
    // elements are only counted, yet numbered as in the whole listing.
    UINode root = elementNode("AXWindow", {}, "窗口");
    for (int g = 0; g < 5; ++g) {
        UINode group = elementNode("AXGroup", {g}, QStringLiteral("组%1").arg(g));
        for (int b = 0; b < 4; ++b)
            group.children << elementNode("AXButton", {g, b}, QStringLiteral("按钮%1-%2").arg(g).arg(b));
        UINode field = elementNode("AXTextField", {g, 4, 0}, "字段");
        field.value = "abc";
        UINode inner = elementNode("AXGroup", {g, 4}, "内层");
        inner.children = {field};
        group.children << inner;
        root.children << group;
    }
    // Picks the field in the fourth group. The same predicate goes to both renders, so the whole
    // and the cut listing stay comparable.
    const auto hidden = [](const UINode &n) { return n.path == QList<int>({3, 4, 0}); };
    ElementIds wholeIds;
    const auto whole = UITreeListing::render(root, std::nullopt, wholeIds, 220, 12000, upper, hidden);
    // One window and five groups of seven lines: the group, four buttons, the inner group and its
    // field. The element picked by hidden still has its line.
    ASSERT_EQ(whole.lines.size(), 36);
    EXPECT_EQ(whole.omitted, 0);
    // The cuts fall after the window, inside the first group, right after the third group (1 + 3 *
    // 7 = 22), one line before the end, and nowhere.
    for (const int budget : {1, 7, 22, 35, 36}) {
        SCOPED_TRACE(budget);
        ElementIds ids;
        const auto cut = UITreeListing::render(root, std::nullopt, ids, budget, 12000, upper, hidden);
        EXPECT_EQ(cut.lines, whole.lines.mid(0, budget));
        EXPECT_EQ(cut.omitted, whole.lines.size() - budget);
        EXPECT_EQ(cut.shown.size(), budget);
        // Same ids and same next number: a cut listing must leave the numbering as the whole one
        // does.
        EXPECT_EQ(ids.byPath, wholeIds.byPath);
        EXPECT_EQ(ids.next, wholeIds.next);
    }
}

// An editor as a GTK toolkit shows it: menus of a menu bar whose items the driver left out as
// hidden, and the document inside a notebook's page tab, a control that holds the page.
TEST(ElementIdsTest, AQueryReachesWhatAControlHoldsAndMenusStayPressable)
{
    UINode root = elementNode("AXWindow", {}, "note.txt - Mousepad");
    UINode bar = elementNode("AXMenuBar", {0});
    bar.children = {elementNode("AXMenu", {0, 0}, "File"), elementNode("AXMenu", {0, 1}, "Edit")};
    // A tab is a control, so it gets a line even without a name, unlike the menu bar, which is
    // passed over.
    UINode tab = elementNode("AXTab", {1}, {}, std::nullopt);
    UINode document = elementNode("AXTextArea", {1, 0}, {}, QRectF(0, 20, 600, 400));
    document.value = "CU test 你好\nsecond line";
    tab.children = {document};
    root.children = {bar, tab};

    // Shared by the full listing and the queries below, so the expected ids in the table are those
    // of the full listing.
    ElementIds ids;
    const auto full = UITreeListing::render(root, std::nullopt, ids, 220, 12000, {});
    EXPECT_EQ(full.lines, QStringList({"e1 Window \"note.txt - Mousepad\"", "  e2 Menu \"File\"", "  e3 Menu \"Edit\"", "  e4 Tab",
                                       "    e5 TextArea = \"CU test 你好 second line\" @300,220"}));
    // The document is found by its value, in any case and also past the line break. The tab around
    // it does not match and has no line, but the search goes on into it.
    const struct
    {
        const char *query;
        QStringList lines;
    } cases[] = {
        {"cu test", {"e5 TextArea = \"CU test 你好 second line\" @300,220"}},
        {"second", {"e5 TextArea = \"CU test 你好 second line\" @300,220"}},
        {"edit", {"e3 Menu \"Edit\""}},
        {"nowhere", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(UITreeListing::render(root, QString::fromUtf8(c.query), ids, 220, 12000, {}).lines, c.lines);
    }
}
